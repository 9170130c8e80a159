// The .docx reader over arbitrary main-document XML: parse, then read the body.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "import/zeqreaddocx.h"
#include "base/zeqerrors.h"
#include "model/zeqlogeditor.h"
#include "base/zeqstream.h"
#include "schema/wml/docxdocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TDocxDocument docx;
  TZEQMemoryStream stream(std::string(reinterpret_cast<const char*>(AData), ASize));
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
  return 0;
}
