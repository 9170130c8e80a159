// Sections, headers, footers and notes of the .docx reader: the input holds
// the main document, a header part and a notes part, split at NUL bytes. The
// header part is related as a header and as a footer, the notes part as
// footnotes and as endnotes, so every reference kind finds a part.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/package/package_fixture.h"
#include "import/zeqwordmill.h"

namespace {

std::u16string NotesText(const TZEQFootnotesList& AList) {
  std::u16string out;
  for (int32_t i = 0; i < AList.Count(); ++i) out += AList.GetItems(i)->PlainText();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  std::string_view in(reinterpret_cast<const char*>(AData), ASize);
  std::vector<std::string> parts;
  for (int i = 0; i < 2; ++i) {
    const size_t at = in.find('\0');
    parts.emplace_back(in.substr(0, at));
    in = at == std::string_view::npos ? std::string_view() : in.substr(at + 1);
  }
  parts.emplace_back(in);
  std::string zip;
  try {
    zip = pkgtest::MakeZip({
        {"[Content_Types].xml", pkgtest::ContentTypes(), false},
        {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}}), false},
        {"word/document.xml", parts[0], false},
        {"word/_rels/document.xml.rels",
         pkgtest::Rels({{"rId5", "header", "header1.xml"},
                        {"rId6", "footer", "header1.xml"},
                        {"rId7", "footnotes", "notes.xml"},
                        {"rId8", "endnotes", "notes.xml"}}),
         false},
        {"word/header1.xml", parts[1], false},
        {"word/notes.xml", parts[2], false},
    });
  } catch (const std::exception&) {
    return 0;
  }
  TWordmill mill;
  TZEQMemoryStream stream(zip);
  try {
    mill.LoadFromStream(stream, aftDOCX);
  } catch (const std::exception&) {
    // A refused part ends the load; what was read stays readable.
  }
  const TZEQLogDocEditor& ed = mill.Editor();
  (void)ed.PlainText();
  for (const TZEQHeadersFooters* set : {ed.Headers(), ed.Footers()})
    for (const TZEQLogDocEditor* doc : {set->Default_(), set->First(), set->Even()})
      if (doc) (void)doc->PlainText();
  (void)NotesText(*ed.FootnotesList());
  (void)NotesText(*ed.EndnotesList());
  return 0;
}
