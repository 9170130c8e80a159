#!/usr/bin/env bash
# Whole-process comparison on a generated Chinese .docx of 24 000 paragraphs
# (about 33 MB of document.xml), plain and with 240 tables among them: zeqdump
# against `unzip -p` of document.xml, medians of 15 runs each (goal: at most
# 1.2x its time), and zeqdump's peak RSS, the median of 5 runs (goal: at most
# 1.5x document.xml). Needs python3, unzip,
# hyperfine and GNU time (not needed by CI).
# Usage: bench/docx_peer.sh [build dir] [work dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
. bench/peer_common.sh
peer_workdir "${2:-}"
for tables in 0 240; do
  [ -s "$work/novel$tables.docx" ] || python3 - "$work/novel$tables.docx" "$tables" <<'PY'
import sys, zipfile
out, tables = sys.argv[1], int(sys.argv[2])
seed = 12345
def text(n):
    global seed
    s = []
    for _ in range(n):
        seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
        s.append(chr(0x4E00 + (seed >> 8) % (0x9FA6 - 0x4E00)))
    return ''.join(s)
paras, every = 24000, (24000 // tables if tables else 0)
body = []
for p in range(paras):
    body.append('<w:p><w:pPr><w:pStyle w:val="Normal"/><w:spacing w:after="120"/></w:pPr>')
    for r in range(3):
        body.append('<w:r><w:rPr><w:rFonts w:hint="eastAsia"/><w:b/><w:sz w:val="24"/></w:rPr><w:t>' if r == 1
                    else '<w:r><w:rPr><w:rFonts w:hint="eastAsia"/></w:rPr><w:t>')
        body.append(text(120) + '</w:t></w:r>')
    body.append('</w:p>')
    if every and p % every == every - 1:
        body.append('<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid>'
                    + '<w:gridCol w:w="1700"/>' * 5 + '</w:tblGrid>')
        for r in range(4):
            body.append('<w:tr>')
            for c in range(5):
                body.append('<w:tc><w:tcPr><w:tcW w:w="1700" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>'
                            + text(12) + '</w:t></w:r></w:p></w:tc>')
            body.append('</w:tr>')
        body.append('</w:tbl>')
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>%s<w:sectPr/></w:body></w:document>'
       % (W, ''.join(body)))
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    z.writestr('word/document.xml', doc)
PY
done
for tables in 0 240; do
  f=$work/novel$tables.docx
  xml=$(unzip -p "$f" word/document.xml | wc -c)
  # Peak RSS: the median of five runs.
  rss=$(peak_rss_kib "$build/tools/zeqdump" "$f")
  echo "novel$tables.docx: document.xml $xml bytes; zeqdump peak RSS ${rss} KiB (median of 5)," \
    "$(awk -v r="$rss" -v x="$xml" 'BEGIN { printf "%.2f", r * 1024 / x }')x document.xml (goal <= 1.5)"
  hyperfine -N --warmup 2 --runs 15 --export-json "$work/times$tables.json" \
    "$build/tools/zeqdump $f" \
    "unzip -p $f word/document.xml"
  peer_ratio "$work/times$tables.json" zeqdump "unzip -p" 1.2
done
