#!/bin/sh
# zeqdump where memory is short (ulimit -v): a small document still reads at
# each limit, with the text it gives without one; a load that runs out says
# "FILE: Out of memory: " and the part it was reading, never std::bad_alloc
# and never an abort. And --resave of a .doc says a resave takes a .docx.
# Usage: zeqdump_memory.sh ZEQDUMP DATA_FOLDER
set -u
dump=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for f in latin.doc latin.docx; do
  "$dump" "$data/$f" > "$work/want" 2>&1
  for kib in 30000 50000 80000; do
    (ulimit -v $kib && "$dump" "$data/$f") > "$work/got" 2>&1
    status=$?
    if [ $status != 0 ] || ! cmp -s "$work/want" "$work/got"; then
      echo "FAIL: $f within $kib KiB: exit $status: $(head -c 300 "$work/got")"; fail=1
    fi
  done
done
# 300,000 paragraphs: far more than 30 MB of model.
python3 - "$work/large.docx" <<'EOF'
import sys, zipfile
ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml",
               '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr("_rels/.rels",
               '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="%s" Target="word/document.xml"/></Relationships>' % rel)
    z.writestr("word/document.xml",
               '<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="%s"><w:body>%s</w:body></w:document>'
               % (ns, "<w:p><w:r><w:t>x</w:t></w:r></w:p>" * 300000))
EOF
(ulimit -v 30000 && "$dump" "$work/large.docx") > /dev/null 2> "$work/err"
status=$?
case $status:$(cat "$work/err") in
  "1:$work/large.docx: Out of memory: "*) ;;
  *) echo "FAIL: a load out of memory: exit $status: $(head -c 300 "$work/err")"; fail=1 ;;
esac
if grep -q bad_alloc "$work/err"; then echo "FAIL: std::bad_alloc is shown: $(cat "$work/err")"; fail=1; fi
"$dump" --resave "$work/out.docx" "$data/latin.doc" > /dev/null 2> "$work/err"
status=$?
if [ $status != 1 ] || [ "$(cat "$work/err")" != "$data/latin.doc: File is a Word 97-2003 document: a resave takes a .docx package" ] ||
   [ -e "$work/out.docx" ]; then
  echo "FAIL: --resave of a .doc: exit $status: $(cat "$work/err")"; fail=1
fi
exit $fail
