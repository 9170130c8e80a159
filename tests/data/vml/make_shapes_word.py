#!/usr/bin/env python3
"""Writes shapes-word.docx, a package with the VML Word writes: a picture in
the picture frame shape type (_x0000_t75, not filled, not stroked) with
v:imagedata, an embedded object (w:object: its preview and o:OLEObject, the
embedding a Word 97 file), a connector (_x0000_t32, not filled) and a
watermark in the header (_x0000_t136 word-art).

shapes-libreoffice.docx is that file as LibreOffice saves it:
soffice --headless --convert-to docx --outdir OUT shapes-word.docx

Usage: make_shapes_word.py OUT.docx EMBEDDING (tests/data/doc/latin.doc)
"""
import struct
import sys
import zipfile
import zlib


def png(w, h, rgb):
    raw = b''.join(b'\x00' + bytes(rgb) * w for _ in range(h))

    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


RED = png(8, 8, (220, 30, 30))
W = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
     'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
     'xmlns:w10="urn:schemas-microsoft-com:office:word"')
T75 = ('<v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75" o:preferrelative="t" '
       'path="m@4@5l@4@11@9@11@9@5xe" filled="f" stroked="f"><v:stroke joinstyle="miter"/><v:formulas>'
       + ''.join('<v:f eqn="%s"/>' % e for e in ['if lineDrawn pixelLineWidth 0', 'sum @0 1 0', 'sum 0 0 @1',
         'prod @2 1 2', 'prod @3 21600 pixelWidth', 'prod @3 21600 pixelHeight', 'sum @0 0 1', 'prod @6 1 2',
         'prod @7 21600 pixelWidth', 'sum @8 21600 0', 'prod @7 21600 pixelHeight', 'sum @10 21600 0']) +
       '</v:formulas><v:path o:extrusionok="f" gradientshapeok="t" o:connecttype="rect"/>'
       '<o:lock v:ext="edit" aspectratio="t"/></v:shapetype>')
doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>'
 '<w:p><w:r><w:t>Picture:</w:t></w:r><w:r><w:pict>%s<v:shape id="_x0000_i1025" type="#_x0000_t75" '
 'style="width:60pt;height:60pt"><v:imagedata r:id="rIdImg" o:title="red" croptop="6554f"/></v:shape></w:pict></w:r>'
 '<w:r><w:t xml:space="preserve"> end of picture.</w:t></w:r></w:p>'
 '<w:p><w:r><w:t>Object:</w:t></w:r><w:r><w:object w:dxaOrig="1440" w:dyaOrig="720">'
 '<v:shape id="_x0000_i1026" type="#_x0000_t75" style="width:72pt;height:36pt" o:ole="">'
 '<v:imagedata r:id="rIdImg2" o:title=""/></v:shape>'
 '<o:OLEObject Type="Embed" ProgID="Word.Document.8" ShapeID="_x0000_i1026" DrawAspect="Content" '
 'ObjectID="_1700000001" r:id="rIdOle"/></w:object></w:r><w:r><w:t xml:space="preserve"> end of object.</w:t></w:r></w:p>'
 '<w:p><w:r><w:t>Connector:</w:t></w:r><w:r><w:pict><v:shapetype id="_x0000_t32" coordsize="21600,21600" o:spt="32" '
 'o:oned="t" path="m,l21600,21600e" filled="f"><v:path arrowok="t" fillok="f" o:connecttype="none"/>'
 '<o:lock v:ext="edit" shapetype="t"/></v:shapetype><v:shape id="_x0000_s1027" type="#_x0000_t32" '
 'style="position:absolute;margin-left:10pt;margin-top:10pt;width:100pt;height:50pt;z-index:1" '
 'o:connectortype="straight" strokecolor="#00b050" strokeweight="2pt"/></w:pict></w:r>'
 '<w:r><w:t xml:space="preserve"> end of connector.</w:t></w:r></w:p>'
 '<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/><w:pgSz w:w="11906" w:h="16838"/>'
 '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>'
 '</w:sectPr></w:body></w:document>') % (W, T75)
hdr = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:hdr %s><w:p><w:r><w:pict>'
 '<v:shapetype id="_x0000_t136" coordsize="21600,21600" o:spt="136" adj="10800" path="m@7,l@8,m@5,21600l@6,21600e">'
 '<v:formulas>' + ''.join('<v:f eqn="%s"/>' % e for e in ['sum #0 0 10800', 'prod #0 2 1', 'sum 21600 0 @1',
   'sum 0 0 @2', 'sum 21600 0 @3', 'if @0 @3 0', 'if @0 21600 @1', 'if @0 0 @2', 'if @0 @4 21600', 'mid @5 @6',
   'mid @8 @5', 'mid @7 @8', 'mid @6 @7', 'sum @6 0 @5']) +
 '</v:formulas><v:path textpathok="t" o:connecttype="custom" o:connectlocs="@9,0;@10,10800;@11,21600;@12,10800" '
 'o:connectangles="270,180,90,0"/><v:textpath on="t" fitshape="t"/><v:handles><v:h position="#0,bottomRight" '
 'xrange="6629,14971"/></v:handles><o:lock v:ext="edit" text="t" shapetype="t"/></v:shapetype>'
 '<v:shape id="PowerPlusWaterMarkObject1" o:spid="_x0000_s2049" type="#_x0000_t136" '
 'style="position:absolute;margin-left:0;margin-top:0;width:400pt;height:100pt;rotation:315;z-index:-251657216;'
 'mso-position-horizontal:center;mso-position-horizontal-relative:margin;mso-position-vertical:center;'
 'mso-position-vertical-relative:margin" o:allowincell="f" fillcolor="silver" stroked="f">'
 '<v:fill opacity=".5"/><v:textpath style="font-family:&quot;Calibri&quot;;font-size:1pt" string="CONFIDENTIAL"/>'
 '<w10:wrap anchorx="margin" anchory="margin"/></v:shape></w:pict></w:r><w:r><w:t>Header text</w:t></w:r></w:p></w:hdr>') % W
rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships '
 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
 '<Relationship Id="rIdImg" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/>'
 '<Relationship Id="rIdImg2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image2.png"/>'
 '<Relationship Id="rIdOle" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject" Target="embeddings/oleObject1.bin"/>'
 '<Relationship Id="rIdH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>'
 '</Relationships>')
ct = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
 '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
 '<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.oleObject"/>'
 '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
 '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>'
 '</Types>')
root = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
 '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', ct)
    z.writestr('_rels/.rels', root)
    z.writestr('word/document.xml', doc)
    z.writestr('word/header1.xml', hdr)
    z.writestr('word/_rels/document.xml.rels', rels)
    z.writestr('word/media/image1.png', RED)
    z.writestr('word/media/image2.png', RED)
    z.write(sys.argv[2], 'word/embeddings/oleObject1.bin')
