#!/usr/bin/env bash
# Installs the dependencies, builds and starts the program.
#
# The program only runs once its start-up check has fetched a configuration naming its
# own version, so this starts one on loopback: a fresh key, "MyExeUpDate.json" encrypted
# for the built version, and build/TxtTool.ini pointed at it. The server stops when the
# program exits. The key is written only to files readable by the current user.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

build=$(cd "${BUILD_DIR:-build}" && pwd)
mkconfig="$build/tools/mkconfig"
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

old_umask=$(umask)
umask 077  # the key files
mkdir "$work/www"
key=$(LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 10 || true)
printf '%s\n' "$key" >"$work/key"
version=$("$mkconfig" --version)
printf '{"Ferrow":{"ver":"%s","msg":"","downurl":""}}' "$version" >"$work/config.json"
"$mkconfig" --key-file "$work/key" "$work/config.json" >"$work/www/MyExeUpDate.json"

# Port 0: the system picks a free one, which the server reports on its first line.
python3 -u -m http.server --bind 127.0.0.1 --directory "$work/www" 0 >"$work/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^Serving HTTP on [^ ]* port \([0-9]*\).*/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "run.sh: the configuration server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

# Points the program at the server; other settings in the INI are kept.
ini="$build/TxtTool.ini"
KEY_FILE="$work/key" python3 - "$ini" "http://127.0.0.1:$port/MyExeUpDate.json" <<'PY'
import configparser, os, sys
ini, url = sys.argv[1], sys.argv[2]
key = open(os.environ["KEY_FILE"]).read().strip()
cp = configparser.RawConfigParser()
cp.optionxform = str
if os.path.exists(ini):
    cp.read(ini, encoding="utf-8")
if not cp.has_section("General"):
    cp.add_section("General")
cp.set("General", "ConfigUrl", url)
cp.set("General", "DesKey", key)
fd = os.open(ini, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
with os.fdopen(fd, "w", encoding="utf-8") as f:
    cp.write(f, space_around_delimiters=False)
os.chmod(ini, 0o600)
PY

umask "$old_umask"
set +e
"$build/TxtTool" "$@"
rc=$?
set -e
exit "$rc"
