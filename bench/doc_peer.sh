#!/usr/bin/env bash
# Whole-process comparison on a .doc of 24 000 Chinese paragraphs (about
# 20 MB): zeqdump against antiword (goal: zeqdump at most 0.2x antiword's
# time). The .doc is written by LibreOffice from a generated .docx, so both
# programs read a file of a real writer. Needs soffice, antiword and hyperfine
# (not needed by CI). Usage: bench/doc_peer.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/novel.docx" <<'PY'
import random, sys, zipfile
random.seed(12345)
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
paras = []
for p in range(24000):
    n = 380 + random.randrange(64)
    text = ''.join('\uff0c' if i % 23 == 22 else chr(0x4E00 + random.randrange(20000)) for i in range(n)) + '\u3002'
    paras.append('<w:p><w:r><w:t>%s</w:t></w:r></w:p>' % text)
doc = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>%s<w:sectPr/></w:body></w:document>' % (W, ''.join(paras))
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    z.writestr('word/document.xml', doc)
PY
soffice --headless --convert-to doc --outdir "$work" "$work/novel.docx" >/dev/null 2>&1
ls -l "$work/novel.doc"
hyperfine --warmup 2 --runs 10 --export-json "$work/times.json" \
  "$build/tools/zeqdump $work/novel.doc > /dev/null" \
  "antiword -m UTF-8.txt $work/novel.doc > /dev/null"
python3 - "$work/times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))['results']
z, a = r[0]['median'] * 1000, r[1]['median'] * 1000
print('medians: zeqdump %.1f ms, antiword %.1f ms, ratio %.2f (goal <= 0.2)' % (z, a, z / a))
PY
