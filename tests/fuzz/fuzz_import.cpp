// The .docx reader over arbitrary main-document XML, in one of its two ways
// by the input's length: odd, the XML parsed whole and its body read from
// the tree; even, the XML as the main part of a package, read as a load
// streams it (block items, table rows and paragraph content as each closes).
// The package is built in memory with its entries stored, around a prefix
// made once, so a run spends its time in the reader, not in building or
// inflating the archive (the package layer has a target of its own).
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "../engine/package/package_fixture.h"
#include "base/zeqerrors.h"
#include "base/zeqstream.h"
#include "import/zeqreaddocx.h"
#include "model/zeqlogeditor.h"
#include "schema/wml/docxdocument.h"

namespace {

void Put(std::string& AOut, uint32_t AValue, int ABytes) {
  for (int i = 0; i < ABytes; ++i) AOut += char((AValue >> (8 * i)) & 0xFF);
}

// A ZIP archive of stored entries: AddEntry each, then Finish.
class TStoredZip {
 public:
  void AddEntry(std::string_view AName, std::string_view AData) {
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(AData.data()), uInt(AData.size())));
    const uint32_t at = uint32_t(FBytes.size());
    FBytes += "PK\x03\x04";
    Header(FBytes, AName, AData, crc);
    FBytes += AName;
    FBytes += AData;
    FCentral += "PK\x01\x02";
    Put(FCentral, 20, 2);  // made by
    Header(FCentral, AName, AData, crc);
    Put(FCentral, 0, 2);   // comment length
    Put(FCentral, 0, 2);   // disk
    Put(FCentral, 0, 2);   // internal attributes
    Put(FCentral, 0, 4);   // external attributes
    Put(FCentral, at, 4);  // local header offset
    FCentral += AName;
    ++FCount;
  }
  std::string Finish() const {
    std::string out = FBytes + FCentral;
    out += "PK\x05\x06";
    Put(out, 0, 4);  // disks
    Put(out, FCount, 2);
    Put(out, FCount, 2);
    Put(out, uint32_t(FCentral.size()), 4);
    Put(out, uint32_t(FBytes.size()), 4);
    Put(out, 0, 2);  // comment length
    return out;
  }

 private:
  // From "version needed" to "extra field length", alike in both headers.
  static void Header(std::string& AOut, std::string_view AName, std::string_view AData, uint32_t ACrc) {
    Put(AOut, 20, 2);  // version needed
    Put(AOut, 0, 2);   // flags
    Put(AOut, 0, 2);   // stored
    Put(AOut, 0, 4);   // time and date
    Put(AOut, ACrc, 4);
    Put(AOut, uint32_t(AData.size()), 4);
    Put(AOut, uint32_t(AData.size()), 4);
    Put(AOut, uint32_t(AName.size()), 2);
    Put(AOut, 0, 2);  // extra field length
  }

  std::string FBytes, FCentral;
  uint32_t FCount = 0;
};

const TStoredZip& PackagePrefix() {
  static const TStoredZip prefix = [] {
    TStoredZip zip;
    zip.AddEntry("[Content_Types].xml", pkgtest::ContentTypes());
    zip.AddEntry("_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}}));
    return zip;
  }();
  return prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string_view xml(reinterpret_cast<const char*>(AData), ASize);
  TZEQErrorManager errors;
  TZEQLogDocEditor doc(aldtMain, nullptr, &errors);
  TZEQReadDOCX reader(doc);
  if (ASize % 2) {
    TDocxDocument docx;
    TZEQMemoryStream stream{std::string(xml)};
    try {
      docx.LoadFromStream(stream);
    } catch (const std::exception&) {
      // What was read until the error stays and is read below.
    }
    try {
      reader.ReadDocument(docx);
    } catch (const std::exception&) {
      // A refused document (tables nested too deeply) ends the read.
    }
  } else {
    TStoredZip zip = PackagePrefix();
    zip.AddEntry("word/document.xml", xml);
    TZEQMemoryStream package(zip.Finish());
    try {
      reader.Read(package);
    } catch (const std::exception&) {
      // Refused: nesting, caps, XML errors.
    }
  }
  (void)doc.PlainText();
  return 0;
}
