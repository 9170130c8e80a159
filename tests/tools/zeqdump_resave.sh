#!/bin/sh
# zeqdump --resave on every .docx of a folder: the saved package prints the
# same text as the original, and each saved part is well-formed XML
# (xmllint --noout). Usage: zeqdump_resave.sh ZEQDUMP FOLDER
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
exit $status
