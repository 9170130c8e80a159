// A document holding one instance of every element class of the data files,
// each attribute set (tests/data/write, made by tools/gen/sample.py in the
// form the write side gives): read as a tree and saved, each part gives its
// own bytes again, so no class drops an attribute or a child on the way.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "schema/wml/docxdocument.h"

namespace {

std::string Part(const std::string& AName) {
  std::ifstream f(std::string(ZEQ_TEST_DATA) + "/write/everyclass_" + AName + ".gen.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(WriteSide, EveryClassReadsAndSavesToItsOwnBytes) {
  const struct {
    const char* Name;
    TWordPartKind Kind;
  } parts[] = {{"document", TWordPartKind::Document}, {"footnotes", TWordPartKind::Document},
               {"comments", TWordPartKind::Document}, {"styles", TWordPartKind::Styles},
               {"numbering", TWordPartKind::Numbering}};
  for (const auto& p : parts) {
    const std::string xml = Part(p.Name);
    ASSERT_FALSE(xml.empty()) << p.Name;
    const std::string saved = ResaveWordPart(p.Kind, xml);
    if (saved == xml) continue;
    size_t at = 0;
    while (at < xml.size() && at < saved.size() && xml[at] == saved[at]) ++at;
    const size_t from = at > 200 ? at - 200 : 0;
    ADD_FAILURE() << p.Name << ": differs at byte " << at << "\nread:  " << xml.substr(from, 400)
                  << "\nsaved: " << saved.substr(from, 400);
  }
}

}  // namespace
