#!/bin/sh
# zeqdump --resave on every .docx of a folder: the saved package prints the
# same text as the original, and each saved part is well-formed XML
# (xmllint --noout). Then a resave over its own input: one that fails (a
# file-size limit, a part that does not read) leaves the input whole and
# nothing beside it; one that succeeds gives a package unzip takes (and the
# ECMA-376 schema check, when DOCX_SCHEMA_CHECK names the checker) with the
# input's mode. Usage: zeqdump_resave.sh ZEQDUMP FOLDER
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
exit $status
