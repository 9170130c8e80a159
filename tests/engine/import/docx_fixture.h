// Small .docx packages built with libzip: a main document around body XML.
#pragma once

#include <string>

#include "../package/package_fixture.h"

namespace docxtest {

inline const char* kWNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// document.xml with the given body content.
inline std::string DocumentXml(const std::string& body) {
  return pkgtest::Xml(std::string("<w:document xmlns:w=\"") + kWNs +
                      "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
                      " xmlns:x99=\"urn:example:unknown\">"
                      "<w:body>" + body + "</w:body></w:document>");
}

// The package bytes of a document whose body holds `body`; `docRels` are the
// relationships of the main document.
inline std::string MakeDocx(const std::string& body, const std::vector<pkgtest::Rel>& docRels = {}) {
  std::vector<pkgtest::Entry> entries = {
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", DocumentXml(body)},
  };
  if (!docRels.empty()) entries.push_back({"word/_rels/document.xml.rels", pkgtest::Rels(docRels)});
  return pkgtest::MakeZip(entries);
}

// A part beside the main document: its name under word/, the relationship
// type (officeDocument type without scheme) and its XML. Parts with an id
// are related from the main document under that id.
struct Part {
  std::string id, type, name, xml;
};

// The root element of a WordprocessingML part with the usual namespaces.
inline std::string PartXml(const std::string& root, const std::string& content) {
  return pkgtest::Xml("<w:" + root + " xmlns:w=\"" + kWNs +
                      "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                      content + "</w:" + root + ">");
}

// The package bytes of a document with further parts (styles, numbering,
// notes, headers, settings, theme ...).
inline std::string MakeDocxWith(const std::string& body, const std::vector<Part>& parts,
                                std::vector<pkgtest::Rel> docRels = {}) {
  std::vector<pkgtest::Entry> entries = {
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", DocumentXml(body)},
  };
  for (const Part& p : parts) {
    entries.push_back({"word/" + p.name, p.xml});
    docRels.push_back({p.id, p.type, p.name});
  }
  if (!docRels.empty()) entries.push_back({"word/_rels/document.xml.rels", pkgtest::Rels(docRels)});
  return pkgtest::MakeZip(entries);
}

}  // namespace docxtest
