#!/usr/bin/env python3
"""Writes kept-word.docx, a package with what Word and other writers give and
a save must write as read: a rule drawn as a VML line inside a v:group, its
from/to in the group's coordinates (bare numbers), as Word writes a rule
under a footer's text; a line outside a group in points with two decimals;
and a table whose widths and margins carry fractions (w:gridCol w:w="2257.25",
w:tblW w:w="9029.0", w:tcMar w:w="100.0"), as some converters write them.

Usage: make_kept_word.py OUT.docx
"""
import sys
import zipfile

W = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
     'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
     'xmlns:w10="urn:schemas-microsoft-com:office:word"')


def cell(text, width):
    return ('<w:tc><w:tcPr><w:tcW w:w="%s" w:type="dxa"/><w:tcMar><w:top w:w="100.0" w:type="dxa"/>'
            '<w:left w:w="115.5" w:type="dxa"/></w:tcMar></w:tcPr><w:p><w:r><w:t>%s</w:t></w:r></w:p></w:tc>'
            % (width, text))


widths = ['2257.25', '4514.5', '2257.25']
table = ('<w:tbl><w:tblPr><w:tblW w:w="9029.0" w:type="dxa"/><w:tblBorders>'
         + ''.join('<w:%s w:val="single" w:sz="4" w:space="0" w:color="000000"/>' % s
                   for s in ('top', 'left', 'bottom', 'right', 'insideH', 'insideV')) +
         '</w:tblBorders><w:tblLayout w:type="fixed"/></w:tblPr><w:tblGrid>'
         + ''.join('<w:gridCol w:w="%s"/>' % w for w in widths) + '</w:tblGrid>'
         + ''.join('<w:tr>' + ''.join(cell('r%dc%d text that fills its cell' % (r, c), widths[c]) for c in range(3))
                   + '</w:tr>' for r in range(2)) + '</w:tbl>')
doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>'
       '<w:p><w:r><w:t>Rule:</w:t></w:r><w:r><w:pict>'
       '<v:group id="_x0000_s1030" style="position:absolute;margin-left:0;margin-top:20pt;width:451pt;height:24pt;'
       'z-index:1" coordsize="21600,1152">'
       '<v:line id="_x0000_s1031" style="position:absolute" from="1080,576" to="20520,576" strokecolor="#1f3864"'
       ' strokeweight="1.5pt"/></v:group></w:pict></w:r><w:r><w:t xml:space="preserve"> end of rule.</w:t></w:r></w:p>'
       '<w:p><w:r><w:t>Line:</w:t></w:r><w:r><w:pict>'
       '<v:line id="_x0000_s1032" style="position:absolute;z-index:2" from="2.15pt,60.35pt" to="202.15pt,60.35pt"'
       ' strokeweight="1pt"/></w:pict></w:r><w:r><w:t xml:space="preserve"> end of line.</w:t></w:r></w:p>'
       '%s<w:p><w:r><w:t>After the table.</w:t></w:r></w:p>'
       '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
       '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>'
       '</w:sectPr></w:body></w:document>') % (W, table)
ct = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>'
      '<Override PartName="/word/document.xml" '
      'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'officeDocument" Target="word/document.xml"/></Relationships>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in (('[Content_Types].xml', ct), ('_rels/.rels', rels), ('word/document.xml', doc)):
        info = zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, data)
