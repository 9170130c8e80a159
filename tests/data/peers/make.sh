#!/usr/bin/env bash
# Remakes the fixtures of this folder: documents written by other programs
# (LibreOffice, pandoc), each holding a few constructs a real writer gives:
# headers and footers, comments, bookmarks, pictures, shapes (VML and
# DrawingML), text boxes, charts, OLE objects. The sources are written here,
# converted, and only the .docx files are kept.
#   lo_*.docx      flat ODF (.fodt) -> soffice --convert-to docx:"MS Word 2007 XML"
#   pandoc_*.docx  Markdown -> pandoc (a reference document for headers)
# Made with LibreOffice 7.4.7.2 and pandoc 2.17.1.1 (Debian 12). Their bytes
# change with the versions (and LibreOffice stamps dates): remake them all
# together, then run the peer checks (ctest -R "zeqdump_(schema|libreoffice)")
# and bring known_failures.txt up to date.
# Usage: make.sh   (run from anywhere; needs soffice with Writer and Calc
# (libreoffice-writer-nogui, libreoffice-calc-nogui), pandoc, python3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/src"
mkdir -p "$src"

# A 16x16 picture: a red square on blue, as PNG and as base64 for the .fodt.
python3 - "$work/pic.png" <<'PY'
import struct, sys, zlib
w = h = 16
rows = b''.join(b'\0' + b''.join(b'\xcc\x22\x22' if 4 <= x < 12 and 4 <= y < 12 else b'\x22\x44\xaa'
                                  for x in range(w)) for y in range(h))
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
open(sys.argv[1], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
                              + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))
PY
pic64=$(base64 -w0 "$work/pic.png")

# The flat ODF frame: $1 the automatic styles, $2 the master page's content
# (header, footer), $3 the body.
fodt() {
  cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0"
 xmlns:dr3d="urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"

 xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:page-layout style:name="pm1">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm"
    fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
   <style:header-style><style:header-footer-properties fo:min-height="0.5cm"/></style:header-style>
   <style:footer-style><style:header-footer-properties fo:min-height="0.5cm"/></style:footer-style>
  </style:page-layout>
  $1
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1">$2</style:master-page>
 </office:master-styles>
 <office:body><office:text>$3</office:text></office:body>
</office:document>
XML
}

# Headers and footers: a first-page header apart from the others, a page
# number field in the footer.
fodt '' '
   <style:header><text:p>Header of every page</text:p></style:header>
   <style:header-first><text:p>Header of the first page</text:p></style:header-first>
   <style:footer><text:p>Footer, page <text:page-number text:select-page="current">1</text:page-number></text:p></style:footer>' '
  <text:p>First page body.</text:p>
  <text:p>Second paragraph of the body.</text:p>' > "$src/lo_header_footer.fodt"

# Comments over a range and at a point, bookmarks over a range and at a point.
fodt '' '' '
  <text:p>Before <office:annotation office:name="c1"><dc:creator>Ann Author</dc:creator><dc:date>2024-01-02T03:04:05</dc:date><text:p>A comment on a range.</text:p></office:annotation>commented words<office:annotation-end office:name="c1"/> after.</text:p>
  <text:p>A point comment<office:annotation><dc:creator>Bob</dc:creator><dc:date>2024-01-02T03:04:06</dc:date><text:p>Here.</text:p></office:annotation> and more.</text:p>
  <text:p><text:bookmark-start text:name="range_mark"/>Bookmarked text<text:bookmark-end text:name="range_mark"/> and a point<text:bookmark text:name="point_mark"/> bookmark.</text:p>' > "$src/lo_comment_bookmark.fodt"

# A picture in line and one anchored to the paragraph.
fodt '' '' "
  <text:p>A picture in line <draw:frame draw:name=\"pic1\" text:anchor-type=\"as-char\" svg:width=\"1cm\" svg:height=\"1cm\"><draw:image><office:binary-data>$pic64</office:binary-data></draw:image></draw:frame> in the text.</text:p>
  <text:p>An anchored picture.<draw:frame draw:name=\"pic2\" text:anchor-type=\"paragraph\" svg:x=\"5cm\" svg:y=\"0cm\" svg:width=\"2cm\" svg:height=\"2cm\"><draw:image><office:binary-data>$pic64</office:binary-data></draw:image><svg:desc>Red square</svg:desc></draw:frame></text:p>" > "$src/lo_picture.fodt"

# Shapes: a filled rectangle with text, an ellipse without fill, a line, and a
# Fontwork watermark in the header (LibreOffice writes that one as VML).
fodt '
  <style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#729fcf" svg:stroke-color="#3465a4"/></style:style>
  <style:style style:name="gr2" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="solid" svg:stroke-color="#c9211e"/></style:style>
  <style:style style:name="gr3" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#c0c0c0" draw:stroke="none" draw:opacity="50%"/></style:style>' '
   <style:header><text:p><draw:custom-shape draw:name="PowerPlusWaterMarkObject" text:anchor-type="paragraph" draw:style-name="gr3" svg:x="2cm" svg:y="8cm" svg:width="14cm" svg:height="4cm"><text:p>DRAFT</text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape" draw:enhanced-path="M ?f3 0 L ?f5 0 N M ?f6 21600 L ?f7 21600 N" draw:modifiers="10800"><draw:equation draw:name="f0" draw:formula="\$0 -10800"/><draw:equation draw:name="f1" draw:formula="?f0 *2"/><draw:equation draw:name="f2" draw:formula="abs(?f1 )"/><draw:equation draw:name="f3" draw:formula="if(?f0 ,0,?f2 )"/><draw:equation draw:name="f4" draw:formula="21600-?f2 "/><draw:equation draw:name="f5" draw:formula="if(?f0 ,?f4 ,21600)"/><draw:equation draw:name="f6" draw:formula="if(?f0 ,?f2 ,0)"/><draw:equation draw:name="f7" draw:formula="if(?f0 ,21600,?f4 )"/><draw:handle draw:handle-position="\$0 21600" draw:handle-range-x-minimum="6629" draw:handle-range-x-maximum="14971"/></draw:enhanced-geometry></draw:custom-shape>Header with a watermark</text:p></style:header>' '
  <text:p>Shapes.<draw:custom-shape draw:name="Rect1" text:anchor-type="paragraph" draw:style-name="gr1" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"><text:p>Shape text</text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="rectangle" draw:enhanced-path="M 0 0 L 21600 0 21600 21600 0 21600 0 0 Z N"/></draw:custom-shape><draw:custom-shape draw:name="Ellipse1" text:anchor-type="paragraph" draw:style-name="gr2" svg:x="7cm" svg:y="1cm" svg:width="3cm" svg:height="2cm"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="ellipse"/></draw:custom-shape><draw:line draw:name="Line1" text:anchor-type="paragraph" draw:style-name="gr2" svg:x1="1cm" svg:y1="4cm" svg:x2="10cm" svg:y2="5cm"/></text:p>
  <text:p>After the shapes.</text:p>' > "$src/lo_shapes.fodt"

# Fontwork in the body: LibreOffice writes it as a VML shape (a shapetype
# with o:spt="136", filled and stroked as the shape says).
fodt '
  <style:style style:name="gr3" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#c0c0c0" draw:stroke="none"/></style:style>' '' '
  <text:p>Fontwork.<draw:custom-shape draw:name="Fontwork1" text:anchor-type="paragraph" draw:style-name="gr3" svg:x="2cm" svg:y="1cm" svg:width="14cm" svg:height="4cm"><text:p>SAMPLE</text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape" draw:enhanced-path="M ?f3 0 L ?f5 0 N M ?f6 21600 L ?f7 21600 N" draw:modifiers="10800"><draw:equation draw:name="f0" draw:formula="\$0 -10800"/><draw:equation draw:name="f1" draw:formula="?f0 *2"/><draw:equation draw:name="f2" draw:formula="abs(?f1 )"/><draw:equation draw:name="f3" draw:formula="if(?f0 ,0,?f2 )"/><draw:equation draw:name="f4" draw:formula="21600-?f2 "/><draw:equation draw:name="f5" draw:formula="if(?f0 ,?f4 ,21600)"/><draw:equation draw:name="f6" draw:formula="if(?f0 ,?f2 ,0)"/><draw:equation draw:name="f7" draw:formula="if(?f0 ,21600,?f4 )"/><draw:handle draw:handle-position="\$0 21600" draw:handle-range-x-minimum="6629" draw:handle-range-x-maximum="14971"/></draw:enhanced-geometry></draw:custom-shape></text:p>
  <text:p>After the Fontwork.</text:p>' > "$src/lo_vml.fodt"

# Text boxes: one alone, and a chain of two linked boxes (each box anchored
# in a paragraph of its own, in the default frame style: else LibreOffice
# loses the link).
fodt '' '' '
  <text:p>Text boxes.<draw:frame draw:name="Box1" text:anchor-type="paragraph" svg:x="1cm" svg:y="1cm" svg:width="5cm" svg:height="2cm"><draw:text-box><text:p>Text in a box.</text:p></draw:text-box></draw:frame></text:p>
  <text:p>Linked.<draw:frame draw:name="Chain1" text:anchor-type="paragraph" svg:x="1cm" svg:y="4cm" svg:width="4cm" svg:height="1cm"><draw:text-box draw:chain-next-name="Chain2"><text:p>First part of a story that flows on into the second box of the chain.</text:p><text:p>Its second paragraph.</text:p></draw:text-box></draw:frame></text:p>
  <text:p>The chain goes on.<draw:frame draw:name="Chain2" text:anchor-type="paragraph" svg:x="8cm" svg:y="4cm" svg:width="4cm" svg:height="2cm"><draw:text-box/></draw:frame></text:p>
  <text:p>After the boxes.</text:p>' > "$src/lo_textbox.fodt"

# A bar chart of two values (an embedded chart object, its own table).
fodt '' '' '
  <text:p>A chart:</text:p>
  <text:p><draw:frame draw:name="Chart1" text:anchor-type="as-char" svg:width="8cm" svg:height="5cm"><draw:object>
   <office:document office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.chart"><office:body><office:chart>
    <chart:chart chart:class="chart:bar" svg:width="8cm" svg:height="5cm">
     <chart:plot-area table:cell-range-address="local-table.A1:B3" chart:data-source-has-labels="both">
      <chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="local-table.A2:A3"/></chart:axis>
      <chart:axis chart:dimension="y" chart:name="primary-y"/>
      <chart:series chart:values-cell-range-address="local-table.B2:B3" chart:label-cell-address="local-table.B1" chart:class="chart:bar"><chart:data-point chart:repeated="2"/></chart:series>
     </chart:plot-area>
     <table:table table:name="local-table">
      <table:table-header-columns><table:table-column/></table:table-header-columns>
      <table:table-columns><table:table-column/></table:table-columns>
      <table:table-header-rows><table:table-row><table:table-cell><text:p/></table:table-cell><table:table-cell office:value-type="string"><text:p>Sales</text:p></table:table-cell></table:table-row></table:table-header-rows>
      <table:table-rows>
       <table:table-row><table:table-cell office:value-type="string"><text:p>North</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell></table:table-row>
       <table:table-row><table:table-cell office:value-type="string"><text:p>South</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell></table:table-row>
      </table:table-rows>
     </table:table>
    </chart:chart></office:chart></office:body></office:document>
  </draw:object></draw:frame></text:p>
  <text:p>After the chart.</text:p>' > "$src/lo_chart.fodt"

# An OLE object: an embedded spreadsheet of two cells (LibreOffice writes it
# as an embedded workbook with its preview picture; needs Calc).
fodt '' '' '
  <text:p>An embedded sheet:</text:p>
  <text:p><draw:frame draw:name="Sheet1" text:anchor-type="as-char" svg:width="4cm" svg:height="1cm"><draw:object>
   <office:document office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>
    <table:table table:name="S"><table:table-column table:number-columns-repeated="2"/>
     <table:table-row><table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell></table:table-row>
    </table:table></office:spreadsheet></office:body></office:document>
  </draw:object></draw:frame></text:p>
  <text:p>After the objects.</text:p>' > "$src/lo_ole.fodt"

profile="$work/profile"
soffice -env:UserInstallation="file://$profile" --headless --convert-to docx:"MS Word 2007 XML" \
  --outdir "$work/out" "$src"/*.fodt > "$work/soffice.log" 2>&1 || { cat "$work/soffice.log" >&2; exit 1; }

# pandoc: comments (the span holds the comment's text, the range follows), bookmarks (heading ids,
# a span id), a picture, a footnote, a link.
cp "$work/pic.png" "$work/pic-in.png"
cat > "$src/pandoc_comments.md" <<'MD'
# Heading with an id {#first-heading}

Before [A comment on a range.]{.comment-start id="0" author="Ann Author" date="2024-01-02T03:04:05Z"}commented
words[]{.comment-end id="0"}
after, and [a second comment on these]{.comment-start id="1" author="Bob"}words[]{.comment-end id="1"}.

A [span with an id]{#span_mark} and a picture ![Red square](pic-in.png){width=1cm height=1cm} in line.

A footnote.[^1] A [link to the heading](#first-heading).

[^1]: The note's text.
MD
(cd "$work" && pandoc "$src/pandoc_comments.md" -o "$work/out/pandoc_comments.docx")

# pandoc with headers and footers: they come from the reference document,
# made here by LibreOffice from the header fixture's source.
cat > "$src/pandoc_header.md" <<'MD'
# A document with headers

Its body, in *two* paragraphs.

The **second** one.
MD
cp "$work/out/lo_header_footer.docx" "$work/reference.docx"
pandoc "$src/pandoc_header.md" --reference-doc="$work/reference.docx" -o "$work/out/pandoc_header.docx"

# A fixture held apart (NAME.docx.held, see known_failures.txt) keeps its name.
for f in "$work"/out/*.docx; do
  name=$(basename "$f")
  if [ -e "$here/$name.held" ]; then cp "$f" "$here/$name.held"; else cp "$f" "$here/$name"; fi
done
ls -l "$here"/*.docx "$here"/*.docx.held 2>/dev/null
