#!/bin/sh
# zeqdump --resave on every .docx of a folder: the saved package prints the
# same text as the original, and each saved part is well-formed XML
# (xmllint --noout). Then a resave over its own input: one that fails (a
# file-size limit, a part that does not read) leaves the input whole and
# nothing beside it; one that succeeds gives a package unzip takes (and the
# ECMA-376 schema check, when DOCX_SCHEMA_CHECK names the checker) with the
# input's mode. A part whose XML is not well-formed fails the resave; a
# target the user may not write is refused. Usage: zeqdump_resave.sh ZEQDUMP FOLDER
set -eu
dump=$1
dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for f in "$dir"/*.docx; do
  name=$(basename "$f" .docx)
  if ! "$dump" --resave "$work/$name.docx" "$f"; then
    echo "resave failed: $f" >&2
    status=1
    continue
  fi
  "$dump" "$f" > "$work/$name.in.txt"
  "$dump" "$work/$name.docx" > "$work/$name.out.txt"
  if ! cmp -s "$work/$name.in.txt" "$work/$name.out.txt"; then
    echo "text differs after resave: $f" >&2
    status=1
  fi
  mkdir "$work/$name"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$work/$name.docx" "$work/$name"
  for part in $(find "$work/$name" -name '*.xml'); do
    xmllint --noout "$part" || { echo "not well-formed: $f: ${part#$work/$name/}" >&2; status=1; }
  done
done

# Over its own input. $1: what is checked; the input is $same/in.docx, a
# copy of $2; $3: "fails" or "succeeds"; the limit on written blocks in $4.
same="$work/same"
over_itself() {
  rm -rf "$same"
  mkdir "$same"
  cp "$2" "$same/in.docx"
  chmod 640 "$same/in.docx"
  rc=0
  ( ulimit -f "$4"; exec "$dump" --resave "$same/in.docx" "$same/in.docx" ) 2> "$same.err" || rc=$?
  left=$(ls -A "$same")
  if [ "$3" = fails ]; then
    [ $rc -ne 0 ] || { echo "$1: no failure" >&2; status=1; }
    cmp -s "$2" "$same/in.docx" || { echo "$1: the input changed" >&2; status=1; }
  else
    [ $rc -eq 0 ] || { echo "$1: failed: $(cat "$same.err")" >&2; status=1; }
    unzip -tq "$same/in.docx" > /dev/null || { echo "$1: unzip -t refuses it" >&2; status=1; }
    if [ -n "${DOCX_SCHEMA_CHECK:-}" ]; then
      python3 "$DOCX_SCHEMA_CHECK" "$same/in.docx" --against "$2" > /dev/null ||
        { echo "$1: schema check fails" >&2; status=1; }
    fi
    [ "$(stat -c %a "$same/in.docx")" = 640 ] || { echo "$1: mode not kept" >&2; status=1; }
  fi
  [ "$left" = in.docx ] || { echo "$1: left beside the input: $left" >&2; status=1; }
}

input="$dir/mixed.docx"
over_itself "file-size limit" "$input" fails 1
# A CRC error in the styles part: its local header and directory record.
python3 - "$input" "$work/damaged.docx" <<'PY'
import sys
z = bytearray(open(sys.argv[1], 'rb').read())
name = b'word/styles.xml'
for sig, crc, length, at in ((b'PK\x03\x04', 14, 26, 30), (b'PK\x01\x02', 16, 28, 46)):
    i = z.find(sig)
    while i >= 0:
        n = z[i + length] | z[i + length + 1] << 8
        if z[i + at:i + at + n] == name:
            for k in range(4):
                z[i + crc + k] ^= 0xFF
        i = z.find(sig, i + 4)
open(sys.argv[2], 'wb').write(z)
PY
over_itself "damaged part" "$work/damaged.docx" fails unlimited
grep -q "part word/styles.xml: Broken package" "$same.err" || { echo "damaged part: not named: $(cat "$same.err")" >&2; status=1; }
over_itself "resave over itself" "$input" succeeds unlimited
# A styles part whose XML is not well-formed (a style id without quotes),
# which a load reads leniently: named, the input kept.
python3 - "$input" "$work/unquoted.docx" <<'PY'
import re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as dst:
    for info in src.infolist():
        data = src.read(info)
        if info.filename == 'word/styles.xml':
            data, n = re.subn(rb'w:styleId="([^"]*)"', rb'w:styleId=\1', data, count=1)
            assert n == 1
        dst.writestr(info, data)
PY
"$dump" "$work/unquoted.docx" > /dev/null || { echo "not well-formed part: the load fails" >&2; status=1; }
over_itself "not well-formed part" "$work/unquoted.docx" fails unlimited
grep -q "part word/styles.xml: XML is not well-formed: attribute value without quotes" "$same.err" ||
  { echo "not well-formed part: not named: $(cat "$same.err")" >&2; status=1; }

# A target the saving user may not write is refused, as a plain write refuses
# it, and kept with nothing beside it: the user's own read-only file, another
# user's file in a shared folder, with the sticky bit and without. Run as nobody where the
# test runs as root (setpriv); as another user, the first only.
as_user=""
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv > /dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2> /dev/null; then
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  else
    echo "skipped: no way to run as an unprivileged user" >&2
  fi
fi
not_writable() {
  [ -n "$as_user" ] || [ "$(id -u)" -ne 0 ] || return 0
  [ "$3" = other ] && [ -z "$as_user" ] && return 0
  folder="$work/$2"
  mkdir "$folder"
  echo old > "$folder/out.docx"
  if [ "$3" = other ]; then
    chmod 644 "$folder/out.docx"
    chmod "$4" "$folder"
  else
    chmod 444 "$folder/out.docx"
    [ -z "$as_user" ] || chown -R 65534:65534 "$folder"
  fi
  chmod 755 "$work"
  rc=0
  $as_user "$dump" --resave "$folder/out.docx" "$input" 2> "$folder.err" || rc=$?
  [ $rc -ne 0 ] || { echo "$1: not refused" >&2; status=1; }
  grep -q "Permission denied" "$folder.err" || { echo "$1: $(cat "$folder.err")" >&2; status=1; }
  [ "$(cat "$folder/out.docx")" = old ] || { echo "$1: the file changed" >&2; status=1; }
  [ "$(ls -A "$folder")" = out.docx ] || { echo "$1: left beside it: $(ls -A "$folder")" >&2; status=1; }
}
not_writable "read-only file" readonly own
not_writable "another user's file, sticky shared folder" sticky other 1777
not_writable "another user's file, shared folder" shared other 777
exit $status
