// The .docx reader over arbitrary main-document XML: parse, then read the body;
// then the same XML as the main part of a package, read as a load streams it
// (block items, table rows and paragraph content as each closes).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "../engine/package/package_fixture.h"
#include "base/zeqerrors.h"
#include "base/zeqstream.h"
#include "import/zeqreaddocx.h"
#include "import/zeqwordmill.h"
#include "model/zeqlogeditor.h"
#include "schema/wml/docxdocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string xml(reinterpret_cast<const char*>(AData), ASize);
  TDocxDocument docx;
  TZEQMemoryStream stream(xml);
  try {
    docx.LoadFromStream(stream);
  } catch (const std::exception&) {
    // What was read until the error stays and is read below.
  }
  TZEQErrorManager errors;
  TZEQLogDocEditor doc(aldtMain, nullptr, &errors);
  TZEQReadDOCX reader(doc);
  try {
    reader.ReadDocument(docx);
  } catch (const std::exception&) {
    // A refused document (tables nested too deeply) ends the read.
  }
  (void)doc.PlainText();

  TZEQMemoryStream package(pkgtest::MakeZip(
      {{"[Content_Types].xml", pkgtest::ContentTypes()},
       {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
       {"word/document.xml", xml}}));
  TWordmill mill;
  try {
    mill.LoadFromStream(package, aftDOCX);
  } catch (const std::exception&) {
    // Refused: nesting, caps, XML errors.
  }
  (void)mill.Editor().PlainText();
  return 0;
}
