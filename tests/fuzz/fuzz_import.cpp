// The .docx reader over arbitrary main-document XML: parse, then read the body.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "import/zeqreaddocx.h"
#include "import/zeqwordmilldoc.h"
#include "model/zeqstream.h"
#include "schema/wml/docxdocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TDocxDocument docx;
  TZEQMemoryStream stream(std::string(reinterpret_cast<const char*>(AData), ASize));
  try {
    docx.LoadFromStream(stream);
  } catch (const std::exception&) {
    // What was read until the error stays and is read below.
  }
  TWordmillDocument doc;
  TZEQReadDOCX reader(doc);
  reader.ReadDocument(docx);
  const std::u16string text = doc.PlainText();
  return text.size() > ASize * 4 + 16 ? 1 : 0;
}
