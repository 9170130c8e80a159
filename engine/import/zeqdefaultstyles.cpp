#include "import/zeqdefaultstyles.h"

namespace zeq {

namespace {

// The character properties of the headings and their linked styles.
#define ZEQ_HEADING_FONTS \
  R"(<w:rFonts w:asciiTheme="majorHAnsi" w:eastAsiaTheme="majorEastAsia" w:hAnsiTheme="majorHAnsi" w:cstheme="majorBidi"/>)"
#define ZEQ_HEADING1_RPR \
  R"(<w:rPr>)" ZEQ_HEADING_FONTS R"(<w:b/><w:bCs/><w:color w:val="2E74B5" w:themeColor="accent1" w:themeShade="BF"/>)" \
  R"(<w:sz w:val="28"/><w:szCs w:val="28"/></w:rPr>)"
#define ZEQ_HEADING2_RPR \
  R"(<w:rPr>)" ZEQ_HEADING_FONTS R"(<w:b/><w:bCs/><w:color w:val="5B9BD5" w:themeColor="accent1"/>)" \
  R"(<w:sz w:val="26"/><w:szCs w:val="26"/></w:rPr>)"
#define ZEQ_HEADING3_RPR \
  R"(<w:rPr>)" ZEQ_HEADING_FONTS R"(<w:b/><w:bCs/><w:color w:val="5B9BD5" w:themeColor="accent1"/></w:rPr>)"
#define ZEQ_SINGLE_SPACING R"(<w:spacing w:after="0" w:line="240" w:lineRule="auto"/>)"
#define ZEQ_CELL_MARGINS                                                                              \
  R"(<w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)" \
  R"(<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar>)"
#define ZEQ_GRID_BORDER(side) "<w:" side R"( w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
// The text, text character and reference styles of footnotes or endnotes.
#define ZEQ_NOTE_STYLES(Kind, kind)                                                                            \
  R"(<w:style w:type="paragraph" w:styleId=")" Kind R"(Text"><w:name w:val=")" kind R"( text"/>)"               \
  R"(<w:basedOn w:val="Normal"/><w:link w:val=")" Kind R"(TextChar"/><w:uiPriority w:val="99"/>)"              \
  R"(<w:semiHidden/><w:unhideWhenUsed/><w:pPr>)" ZEQ_SINGLE_SPACING R"(</w:pPr>)"                               \
  R"(<w:rPr><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr></w:style>)"                                         \
  "\t"                                                                                                          \
  R"(<w:style w:type="character" w:customStyle="1" w:styleId=")" Kind R"(TextChar">)"                          \
  R"(<w:name w:val=")" Kind R"( Text Char"/><w:basedOn w:val="DefaultParagraphFont"/>)"                        \
  R"(<w:link w:val=")" Kind R"(Text"/><w:uiPriority w:val="99"/><w:semiHidden/>)"                              \
  R"(<w:rPr><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr></w:style>)"                                         \
  "\t"                                                                                                          \
  R"(<w:style w:type="character" w:styleId=")" Kind R"(Reference"><w:name w:val=")" kind R"( reference"/>)"     \
  R"(<w:basedOn w:val="DefaultParagraphFont"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/>)"   \
  R"(<w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>)"
#define ZEQ_NO_LIST                                                                                          \
  R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/>)" \
  R"(<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"

constexpr char kText[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:styles xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    // 1
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
    "\t"
    // 2
    R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont">)"
    R"(<w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
    "\t"
    // 3
    R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>)"
    R"(<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/><w:qFormat/>)"
    R"(<w:tblPr><w:tblInd w:w="0" w:type="dxa"/>)" ZEQ_CELL_MARGINS R"(</w:tblPr></w:style>)"
    "\t"
    // 4
    R"(<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:basedOn w:val="TableNormal"/>)"
    R"(<w:uiPriority w:val="59"/><w:pPr>)" ZEQ_SINGLE_SPACING R"(</w:pPr>)"
    R"(<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblBorders>)"
    ZEQ_GRID_BORDER("top") ZEQ_GRID_BORDER("left") ZEQ_GRID_BORDER("bottom") ZEQ_GRID_BORDER("right")
    ZEQ_GRID_BORDER("insideH") ZEQ_GRID_BORDER("insideV")
    R"(</w:tblBorders>)" ZEQ_CELL_MARGINS R"(</w:tblPr></w:style>)"
    "\t"
    // 5
    ZEQ_NO_LIST
    "\t"
    // 6 to 8
    ZEQ_NOTE_STYLES("Footnote", "footnote")
    "\t"
    // 9 to 11
    ZEQ_NOTE_STYLES("Endnote", "endnote")
    "\t"
    // 12
    R"(<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/>)"
    R"(<w:basedOn w:val="DefaultParagraphFont"/><w:uiPriority w:val="99"/><w:unhideWhenUsed/>)"
    R"(<w:rPr><w:color w:val="0000FF" w:themeColor="hyperlink"/><w:u w:val="single"/></w:rPr></w:style>)"
    "\t"
    // 13
    R"(<w:style w:type="paragraph" w:styleId="BalloonText"><w:name w:val="Balloon Text"/>)"
    R"(<w:basedOn w:val="Normal"/><w:link w:val="BalloonTextChar"/><w:uiPriority w:val="99"/>)"
    R"(<w:semiHidden/><w:unhideWhenUsed/><w:pPr>)" ZEQ_SINGLE_SPACING R"(</w:pPr>)"
    R"(<w:rPr><w:rFonts w:ascii="Tahoma" w:hAnsi="Tahoma" w:cs="Tahoma"/><w:sz w:val="16"/><w:szCs w:val="16"/>)"
    R"(</w:rPr></w:style>)"
    "\t"
    // 14
    R"(<w:style w:type="character" w:customStyle="1" w:styleId="BalloonTextChar">)"
    R"(<w:name w:val="Balloon Text Char"/><w:basedOn w:val="DefaultParagraphFont"/><w:link w:val="BalloonText"/>)"
    R"(<w:uiPriority w:val="99"/><w:semiHidden/>)"
    R"(<w:rPr><w:rFonts w:ascii="Tahoma" w:hAnsi="Tahoma" w:cs="Tahoma"/><w:sz w:val="16"/><w:szCs w:val="16"/>)"
    R"(</w:rPr></w:style>)"
    "\t"
    // 15
    ZEQ_NO_LIST
    "\t"
    // 16
    R"(<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/>)"
    R"(<w:basedOn w:val="Normal"/><w:uiPriority w:val="34"/><w:qFormat/>)"
    R"(<w:pPr><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>)"
    "\t"
    // 17
    R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:next w:val="Normal"/><w:link w:val="Heading1Char"/><w:uiPriority w:val="9"/><w:qFormat/>)"
    R"(<w:rsid w:val="00834629"/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before="480" w:after="0"/>)"
    R"(<w:outlineLvl w:val="0"/></w:pPr>)" ZEQ_HEADING1_RPR R"(</w:style>)"
    "\t"
    // 18
    R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/>)"
    R"(<w:next w:val="Normal"/><w:link w:val="Heading2Char"/><w:uiPriority w:val="9"/><w:unhideWhenUsed/>)"
    R"(<w:qFormat/><w:rsid w:val="00834629"/><w:pPr><w:keepNext/><w:keepLines/>)"
    R"(<w:spacing w:before="200" w:after="0"/><w:outlineLvl w:val="1"/></w:pPr>)" ZEQ_HEADING2_RPR R"(</w:style>)"
    "\t"
    // 19
    R"(<w:style w:type="paragraph" w:styleId="Heading3"><w:name w:val="heading 3"/><w:basedOn w:val="Normal"/>)"
    R"(<w:next w:val="Normal"/><w:link w:val="Heading3Char"/><w:uiPriority w:val="9"/><w:unhideWhenUsed/>)"
    R"(<w:qFormat/><w:rsid w:val="00834629"/><w:pPr><w:keepNext/><w:keepLines/>)"
    R"(<w:spacing w:before="200" w:after="0"/><w:outlineLvl w:val="2"/></w:pPr>)" ZEQ_HEADING3_RPR R"(</w:style>)"
    "\t"
    // 20
    R"(<w:style w:type="character" w:customStyle="1" w:styleId="Heading1Char"><w:name w:val="Heading 1 Char"/>)"
    R"(<w:basedOn w:val="DefaultParagraphFont"/><w:link w:val="Heading1"/><w:uiPriority w:val="9"/>)"
    R"(<w:rsid w:val="00834629"/>)" ZEQ_HEADING1_RPR R"(</w:style>)"
    "\t"
    // 21
    R"(<w:style w:type="character" w:customStyle="1" w:styleId="Heading2Char"><w:name w:val="Heading 2 Char"/>)"
    R"(<w:basedOn w:val="DefaultParagraphFont"/><w:link w:val="Heading2"/><w:uiPriority w:val="9"/>)"
    R"(<w:rsid w:val="00834629"/>)" ZEQ_HEADING2_RPR R"(</w:style>)"
    "\t"
    // 22
    R"(<w:style w:type="character" w:customStyle="1" w:styleId="Heading3Char"><w:name w:val="Heading 3 Char"/>)"
    R"(<w:basedOn w:val="DefaultParagraphFont"/><w:link w:val="Heading3"/><w:uiPriority w:val="9"/>)"
    R"(<w:rsid w:val="00834629"/>)" ZEQ_HEADING3_RPR R"(</w:style>)"
    "\t"
    // 23
    R"(<w:style w:type="paragraph" w:styleId="TOCHeading"><w:name w:val="TOC Heading"/>)"
    R"(<w:basedOn w:val="Heading1"/><w:next w:val="Normal"/><w:uiPriority w:val="39"/><w:unhideWhenUsed/>)"
    R"(<w:qFormat/><w:rsid w:val="00D80538"/><w:pPr><w:outlineLvl w:val="9"/></w:pPr></w:style>)"
    "\t"
    // 24
    R"(<w:style w:type="paragraph" w:styleId="TOC1"><w:name w:val="toc 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:next w:val="Normal"/><w:autoRedefine/><w:uiPriority w:val="39"/><w:unhideWhenUsed/>)"
    R"(<w:rsid w:val="00D80538"/><w:pPr><w:spacing w:after="100"/></w:pPr></w:style>)"
    R"(</w:styles>)";

#undef ZEQ_HEADING_FONTS
#undef ZEQ_HEADING1_RPR
#undef ZEQ_HEADING2_RPR
#undef ZEQ_HEADING3_RPR
#undef ZEQ_SINGLE_SPACING
#undef ZEQ_CELL_MARGINS
#undef ZEQ_GRID_BORDER
#undef ZEQ_NO_LIST
#undef ZEQ_NOTE_STYLES

}  // namespace

const std::string_view kDefaultStylesXml(kText, sizeof(kText) - 1);

}  // namespace zeq
