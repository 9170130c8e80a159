#!/usr/bin/env bash
# Whole-process comparison on two generated picture-heavy .docx files: a
# report of 40 photographs of 10 MB each around a few lines of text, and a
# document of 2,000 small pictures between 2,000 paragraphs. zeqdump against
# docx2txt, side by side in one run: medians of 10 runs each (goal: at most
# 1.0x docx2txt's time on both), and the peak RSS of each, the median of 5
# runs (goal: zeqdump at most 64 MiB on both). Needs python3, docx2txt,
# hyperfine and GNU time (not needed by CI).
# Usage: bench/pictures_peer.sh [build dir] [work dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
. bench/peer_common.sh
peer_workdir "${2:-}"
for kind in photos small; do
  [ -s "$work/$kind.docx" ] || python3 - "$work/$kind.docx" "$kind" <<'PY'
import random, struct, sys, zipfile, zlib
out, kind = sys.argv[1], sys.argv[2]
rnd = random.Random(12345)

def png(width, height):
    # A small PNG of noise, distinct per picture.
    raw = b''.join(b'\0' + rnd.randbytes(width * 3) for _ in range(height))
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

def jpeg(size):
    # JPEG markers around noise: as little compressible as a photograph.
    head = b'\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00'
    return head + rnd.randbytes(size - len(head) - 2) + b'\xff\xd9'

A = 'http://schemas.openxmlformats.org/drawingml/2006/main'
PIC = 'http://schemas.openxmlformats.org/drawingml/2006/picture'
def drawing(n):
    return ('<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="5486400" cy="3657600"/>'
            '<wp:docPr id="%d" name="Picture %d"/><a:graphic xmlns:a="%s"><a:graphicData uri="%s">'
            '<pic:pic xmlns:pic="%s"><pic:nvPicPr><pic:cNvPr id="%d" name="image%d"/><pic:cNvPicPr/></pic:nvPicPr>'
            '<pic:blipFill><a:blip r:embed="rId%d"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="5486400" cy="3657600"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            '</wp:inline></w:drawing></w:r>' % (n, n, A, PIC, PIC, n, n, 100 + n))
def para(text, pic=''):
    return '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r>%s</w:p>' % (text, pic)

if kind == 'photos':
    count, ext, make = 40, 'jpeg', lambda: jpeg(10 << 20)
    body = [para('Site survey, photographs %d of %d.' % (i + 1, count), drawing(i)) for i in range(count)]
else:
    count, ext, make = 2000, 'png', lambda: png(24, 24)
    body = [para('Item %d: a small picture follows.' % (i + 1), drawing(i)) for i in range(count)]
W = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
     'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"')
doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>%s<w:sectPr/></w:body></w:document>'
       % (W, ''.join(body)))
rels = ''.join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" '
               'Target="media/image%d.%s"/>' % (100 + i, i + 1, ext) for i in range(count))
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="jpeg" ContentType="image/jpeg"/><Default Extension="png" ContentType="image/png"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    z.writestr('word/document.xml', doc)
    z.writestr('word/_rels/document.xml.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % rels)
    for i in range(count):
        z.writestr('word/media/image%d.%s' % (i + 1, ext), make())
PY
done
for kind in photos small; do
  f=$work/$kind.docx
  echo "$kind.docx: $(du -m "$f" | cut -f1) MB, $(unzip -l "$f" | tail -1 | awk '{print $2}') entries"
  # Peak RSS: the median of five runs of each.
  for tool in zeqdump docx2txt; do
    if [ $tool = zeqdump ]; then cmd=("$build/tools/zeqdump" "$f"); else cmd=(docx2txt "$f" -); fi
    rss=$(peak_rss_kib "${cmd[@]}")
    echo "  $tool peak RSS ${rss} KiB (median of 5)$([ $tool = zeqdump ] && awk -v r="$rss" \
      'BEGIN { printf ", %.1f MiB (goal <= 64)", r / 1024 }')"
  done
  hyperfine -N --warmup 2 --runs 10 --export-json "$work/times_$kind.json" \
    "$build/tools/zeqdump $f" \
    "docx2txt $f -"
  peer_ratio "$work/times_$kind.json" zeqdump docx2txt 1.0
done
