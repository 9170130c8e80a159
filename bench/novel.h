// The generated Chinese novel of the engine benchmarks: 24 000 paragraphs of
// three runs (about 33 MB of document.xml once wrapped), with tables among
// them when asked (the body bench/docx_peer.sh writes as well).
#pragma once

#include <cstdint>
#include <string>

namespace novel {

// Random CJK ideographs, so the package compresses about as a real one does.
inline std::string Body(int paragraphs, int tables) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  auto text = [&](std::string& out, int chars) {
    for (int i = 0; i < chars; ++i) {
      const uint32_t cp = 0x4E00 + (next() >> 8) % (0x9FA6 - 0x4E00);
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  };
  const int every = tables ? paragraphs / tables : 0;
  std::string body;
  for (int p = 0; p < paragraphs; ++p) {
    body += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"120\"/></w:pPr>";
    for (int r = 0; r < 3; ++r) {
      body += r == 1 ? "<w:r><w:rPr><w:rFonts w:hint=\"eastAsia\"/><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>"
                     : "<w:r><w:rPr><w:rFonts w:hint=\"eastAsia\"/></w:rPr><w:t>";
      text(body, 120);
      body += "</w:t></w:r>";
    }
    body += "</w:p>";
    if (every && p % every == every - 1) {
      body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>";
      for (int c = 0; c < 5; ++c) body += "<w:gridCol w:w=\"1700\"/>";
      body += "</w:tblGrid>";
      for (int r = 0; r < 4; ++r) {
        body += "<w:tr>";
        for (int c = 0; c < 5; ++c) {
          body += "<w:tc><w:tcPr><w:tcW w:w=\"1700\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>";
          text(body, 12);
          body += "</w:t></w:r></w:p></w:tc>";
        }
        body += "</w:tr>";
      }
      body += "</w:tbl>";
    }
  }
  return body;
}

}  // namespace novel
