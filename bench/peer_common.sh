# Shared by the whole-process comparisons (sourced, not run): the work folder,
# the generated novel, the peak RSS of a command and the ratio of two
# hyperfine medians.

# Sets $work to the folder given, made if missing, or to a temporary one
# removed on exit.
peer_workdir() {
  if [ -n "${1:-}" ]; then
    work=$1
    mkdir -p "$work"
  else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
  fi
}

# The peak RSS in KiB of a command, the median of five runs.
peak_rss_kib() {
  for run in 1 2 3 4 5; do
    { /usr/bin/time -f %M "$@" > /dev/null; } 2>&1 | tail -1
  done | sort -n | sed -n 3p
}

# Prints the medians of the two commands of a hyperfine JSON export and the
# first's time over the second's against a goal.
# Usage: peer_ratio FILE.json NAME1 NAME2 GOAL
peer_ratio() {
  python3 - "$@" <<'PY'
import json, sys
path, first, second, goal = sys.argv[1:5]
a, b = (r['median'] for r in json.load(open(path))['results'])
print('medians: %s %.1f ms, %s %.1f ms: %.2fx (goal <= %s)' % (first, a * 1e3, second, b * 1e3, a / b, goal))
PY
}

# Writes the generated Chinese novel: 24 000 paragraphs of three runs (about
# 33 MB of document.xml), with TABLES tables of 4 x 5 cells among them.
# Usage: make_novel_docx FILE TABLES
make_novel_docx() {
  python3 - "$1" "$2" <<'PY'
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
}
