/*
 * Parses WordprocessingML text into a small element tree and keeps a log of what the parser met.
 * The constructor gives the part its TRoot and an error handler that fills Messages. LoadBody
 * wraps a fragment and hands it to LoadXml, which feeds the part's stream loader; TRoot then takes
 * the offered top-level element through kRootChildren.
 */
#include "wml_fixture.h"

namespace wmltest {

namespace {

using qmtZEQDOCX::TChildEntry;
using qmtZEQDOCX::TNs;

constexpr std::array<TChildEntry<TRoot>, 2> kRootChildren = {{
    {"document", zeq::HashA(std::string_view("document")), TNs::W,
     [](TRoot& o) -> qmtZEQCommon::TQMTBase* { return qmtZEQDOCX::TakeOnce(o.FDocument, o.Owner()); }},
    {"probe", zeq::HashA(std::string_view("probe")), TNs::W,
     [](TRoot& o) -> qmtZEQCommon::TQMTBase* { return qmtZEQDOCX::TakeOnce(o.FProbe, o.Owner()); }},
}};

// Starts with a space because LoadBody appends it straight after the element name.
const char* const kDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

}  // namespace

qmtZEQCommon::TQMTBase* TRoot::HandleElement(TQmtReadXML& AReader) {
  // Logged before dispatch, so Seen also holds names that no entry in kRootChildren matches.
  Seen.push_back(zeq::ToUtf8(AReader.QName()));
  qmtZEQCommon::TQMTBase* r = qmtZEQDOCX::DispatchChild(*this, AReader, kRootChildren);
  if (!r) return qmtZEQDOCX::UnknownElement(FOwner, AReader);
  return qmtZEQDOCX::MarkRead(r, this);
}

TFixturePart::TFixturePart() {
  SetRoot(std::make_unique<TRoot>(this));
  Errors()->SetOnError([this](TQmtPErrors& AErrors) { Messages.push_back(zeq::ToUtf8(AErrors.ErrorText())); });
}

void TFixturePart::LoadXml(const std::string& AXml) {
  TZEQMemoryStream stream(AXml);
  LoadFromStream(stream);
}

void TFixturePart::LoadBody(const std::string& ABody) {
  LoadXml(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document") + kDeclarations + "><w:body>" +
          ABody + "</w:body></w:document>");
}

// Null when the document element or its body is absent, so check the result before use.
TFx_Body* TFixturePart::Body() const {
  return Root()->FDocument ? Root()->FDocument->FBody.get() : nullptr;
}

}  // namespace wmltest
