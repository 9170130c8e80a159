// The canonical dump (xml/qmtzeqdump.h) of what the hand-written WML reading
// keeps: the part roots, the document element, w:suff, and the fields that
// the generated classes keep by hand (a split run's flag, a change's kind and
// document order, a picture's VML and DOM).
#include <string>

#include "base/zeqstream.h"
#include "schema/vml/vmlreader.h"
#include "schema/wml/docxdocument.h"
#include "schema/wml/wmlstyles.h"

namespace {

// The root element's own attributes, but for the namespace declarations
// (a save declares the prefixes its classes write).
void RootAttributes(TQmtDump& ADump, const TStringQmtList& AList, int AFirst, int ACount) {
  // The range is cut at the list's end: with AFirst 2, ACount 3 and four entries, entries 2 and 3
  // are looked at. The rfind at position 0 is a prefix test, so both xmlns and xmlns:w are left
  // out.
  for (int i = AFirst; i < AFirst + ACount && i < AList.Count(); ++i)
    if (AList.GetItems(i).rfind(u"xmlns", 0) != 0) ADump.Attr("attr", AList.GetItems(i));
}

void DomNode(TQmtDump& ADump, const TQmtDOMNode& ANode) {
  ADump.Open("node");
  ADump.Attr("name", ANode.QName());
  for (int i = 0; i < ANode.Attributes().Count(); ++i) {
    const TQmtDOMAttribute* a = ANode.Attributes().GetItems(i);
    // The "@" keeps an attribute that is itself called "name" apart from the node's own name line
    // above.
    ADump.Attr("@" + zeq::ToUtf8(a->Name()), a->Value());
  }
  if (!ANode.Content().empty()) ADump.Content(ANode.Content());
  // Children follow the node's whole text, so the dump does not show where between them the text
  // stood. The recursion goes as deep as the node tree.
  for (int i = 0; i < ANode.Count(); ++i) DomNode(ADump, *ANode.GetItems(i));
  ADump.Close();
}

}  // namespace

namespace qmtZEQDOCX {

void T__ROOT__::Dump(TQmtDump& ADump) const {
  ADump.Class("T__ROOT__");
  ADump.Attr("type", int64_t(FType));
  RootAttributes(ADump, FRootAttributes, 0, FRootAttributeCount);
  ADump.Child("document", FDocument.get());
  ADump.List("w:footnote", FFootnotes.get());
  ADump.List("w:endnote", FEndnotes.get());
  ADump.List("w:comment", FComments.get());
}

}  // namespace qmtZEQDOCX

void TCT_Document::Dump(TQmtDump& ADump) const {
  ADump.Class("TCT_Document");
  ADump.Child("body", FBody.get());
}

void TCT_LevelSuffix::Dump(TQmtDump& ADump) const {
  ADump.Class("TCT_LevelSuffix");
  // A value at or past the end of the name table gives no val line, instead of an index outside
  // the table.
  if (FVal < kLevelSuffixValues.size()) ADump.Attr("val", kLevelSuffixValues[FVal]);
}

void T__ROOT_Styles_::Dump(TQmtDump& ADump) const {
  ADump.Class("T__ROOT_Styles_");
  RootAttributes(ADump, FRootAttributes, FRootAttributeFirst, FRootAttributeCount);
  ADump.Child("styles", FStyles.get());
}

void T__ROOT_Numbering_::Dump(TQmtDump& ADump) const {
  ADump.Class("T__ROOT_Numbering_");
  RootAttributes(ADump, FRootAttributes, FRootAttributeFirst, FRootAttributeCount);
  ADump.Child("numbering", FNumbering.get());
}

void TCT_R::DumpExtra(TQmtDump& ADump) const {
  // The empty node is the whole message: its presence says that the flag is set.
  if (FAssignCHPX) {
    ADump.Open("split");
    ADump.Close();
  }
}

void TCT_RunTrackChange::DumpExtra(TQmtDump& ADump) const {
  ADump.Open("change");
  ADump.AttrEnum("type", qmtZEQDOCX::EnumValue(FType), int64_t(FType));
  // Walks FOrder, so the items of different kinds come out in document order.
  for (const qmtZEQCommon::TQMTBase* o : FOrder) ADump.Child("item", o);
  ADump.Close();
}

void TCT_Picture::DumpExtra(TQmtDump& ADump) const {
  ADump.Child("vml", FVMLReader.get());
  if (FDOM)
    for (int i = 0; i < FDOM->Root()->Count(); ++i) DomNode(ADump, *FDOM->Root()->GetItems(i));
}

void TCT_Object::DumpExtra(TQmtDump& ADump) const { ADump.Child("vml", FVMLReader.get()); }

namespace {

// The part owns the tree, so the dump is finished before the part goes out of scope, and the text
// is returned by value. An XML error leaves as an exception and gives no partial dump.
template <class T>
std::string DumpPart(std::string AXml) {
  T part;
  TZEQMemoryStream in(std::move(AXml));
  part.LoadFromStream(in);
  TQmtDump dump;
  dump.Root(part.RootObject());
  return dump.Text();
}

}  // namespace

std::string DumpWordPart(TWordPartKind AKind, std::string AXml) {
  switch (AKind) {
    case TWordPartKind::Document: return DumpPart<TDocxDocument>(std::move(AXml));
    case TWordPartKind::Styles: return DumpPart<TDocxStyles>(std::move(AXml));
    case TWordPartKind::Numbering: return DumpPart<TDocxNumbering>(std::move(AXml));
    // None leaves the switch and reaches the throw below, as does a value outside the enumeration.
    case TWordPartKind::None: break;
  }
  throw zeq::Exception("Not a part with element classes");
}
