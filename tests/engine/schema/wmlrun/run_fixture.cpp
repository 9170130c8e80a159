/*
 * Parses short pieces of body XML into paragraph objects and turns those objects back into short
 * strings that tests compare. LoadParagraph wraps its text for LoadBody, which adds the namespace
 * declarations and passes a full document to LoadXml; TRoot then supplies the object for the outer
 * element. Reports raised while parsing collect in Messages, which nothing here empties between
 * loads. DescribeRuns and DescribeOrder both build on DescribeRun, so the expected strings share
 * one notation.
 */
#include "run_fixture.h"

#include "base/zeqcore.h"
#include "base/zeqstream.h"

namespace wmlruntest {

namespace {

const char* const kDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

std::string Utf8(const std::u16string& AText) { return zeq::ToUtf8(AText); }

// The first member that is set decides the word, so an item is taken to hold one thing. Kinds not
// tested here give "?".
std::string InnerWord(const TEG_RunInnerContent* C) {
  if (C->FTab) return "tab";
  if (C->FBr) return "br";
  if (C->FCr) return "cr";
  if (C->FSym) return "sym";
  if (C->FInstrText) return "instr:" + Utf8(C->FInstrText->FContent);
  if (C->FDelText) return "del:" + Utf8(C->FDelText->FContent);
  if (C->FFldChar) return "fld";
  if (C->FPict) return "pict";
  if (C->FObject) return "object";
  if (C->FWordDrawing) return "drawing";
  if (C->FFootnoteReference) return "fnref";
  return "?";
}

}  // namespace

qmtZEQCommon::TQMTBase* TRoot::HandleElement(TQmtReadXML& AReader) {
  // The name is compared without its prefix.
  if (AReader.TagView() == "document") return qmtZEQDOCX::MarkRead(qmtZEQDOCX::TakeOnce(FDocument, FOwner), this);
  return qmtZEQDOCX::UnknownElement(FOwner, AReader);
}

TRunPart::TRunPart() {
  SetRoot(std::make_unique<TRoot>(this));
  // keeps the quoted name of each report: Unknown Element "foo" gives foo
  Errors()->SetOnError([this](TQmtPErrors& AErrors) {
    std::string text = zeq::ToUtf8(AErrors.ErrorText());
    // The closing quote is searched from the end because the quoted part may hold quotes itself:
    // type="bogus" must keep its inner pair. With fewer than two quotes the whole text is stored.
    size_t a = text.find('"'), b = text.rfind('"');
    Messages.push_back(a != std::string::npos && b > a ? text.substr(a + 1, b - a - 1) : text);
  });
}

void TRunPart::LoadXml(const std::string& AXml) {
  TZEQMemoryStream stream(AXml);
  LoadFromStream(stream);
}

void TRunPart::LoadBody(const std::string& ABody) {
  LoadXml(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document") + kDeclarations + "><w:body>" + ABody +
          "</w:body></w:document>");
}

TRx_P* TRunPart::LoadParagraph(const std::string& AContent) {
  LoadBody("<w:p>" + AContent + "</w:p>");
  return Paragraph(0);
}

// Gives null without a document or body, or when AIndex is past the end. AIndex must not be
// negative.
TRx_P* TRunPart::Paragraph(int AIndex) const {
  auto* root = static_cast<TRoot*>(RootObject());
  if (!root->FDocument || !root->FDocument->FBody) return nullptr;
  const auto& list = root->FDocument->FBody->FPQmtList;
  return list && AIndex < list->Count() ? list->GetItems(AIndex) : nullptr;
}

std::string DescribeRun(const TCT_R* ARun) {
  std::string s = ARun->FAssignCHPX ? "*" : "";
  std::string words;
  if (ARun->FEG_RunInnerContents)
    for (int i = 0; i < ARun->FEG_RunInnerContents->Count(); ++i)
      words += (words.empty() ? "" : "+") + InnerWord(ARun->FEG_RunInnerContents->GetItems(i));
  // Text comes last in the word because a child that follows text goes to a split-off run.
  if (ARun->FEG_RPr && !ARun->FEG_RPr->FT.empty()) words += (words.empty() ? "" : "+") + Utf8(ARun->FEG_RPr->FT);
  return s + words;
}

std::string DescribeRuns(const TCT_RQmtList* ARuns) {
  std::string s;
  if (ARuns)
    for (int i = 0; i < ARuns->Count(); ++i) s += (i ? " " : "") + DescribeRun(ARuns->GetItems(i));
  return s;
}

std::string DescribeOrder(const std::vector<qmtZEQCommon::TQMTBase*>& AOrder) {
  static const char* const kKinds[] = {"ins", "del", "moveFrom", "moveTo"};
  std::string s;
  for (qmtZEQCommon::TQMTBase* o : AOrder) {
    if (!s.empty()) s += " ";
    if (auto* r = dynamic_cast<TCT_R*>(o))
      s += DescribeRun(r);
    else if (auto* c = dynamic_cast<TCT_RunTrackChange*>(o))
      s += std::string(kKinds[c->FType & 3]) + "(" + DescribeOrder(c->FOrder) + ")";
    else
      s += "?";
  }
  return s;
}

// The item must have a content-run group; the result is null when that group has no runs.
const TCT_RQmtList* RunsOf(const TEG_PContent* AItem) { return AItem->FEG_ContentRunContent->FRuns.get(); }

}  // namespace wmlruntest
