// Bytes in: open them as a Word package, walk every relationship and read
// every part, whole and again as a picture reads it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "package/zeqreadwriteopc5.h"
#include "package/zeqreadwritezip5.h"
#include "xml/qmtzeqpsimpledom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  // Small caps keep each run quick; the checks are the same at any size.
  zeq::ZipLimits zl = zeq::ZipLimits::Defaults();
  zl.FMaxEntrySize = 8u << 20;
  zl.FMaxTotalSize = 32u << 20;
  zeq::OPCLimits ol = zeq::OPCLimits::Defaults();
  ol.FMaxItems = 2000;
  TZEQMemoryStream in(std::string(reinterpret_cast<const char*>(AData), ASize));
  TOPC_DOCX pkg(zl, ol);
  try {
    pkg.OpenRead(in, true);
  } catch (const zeq::Exception&) {
    return 0;
  }
  // Every part is also read as a picture reads it later: its first bytes,
  // then the whole again through the package's origin.
  auto* zip = dynamic_cast<TZRBZipArchiveIntfRtl*>(pkg.Zip());
  const std::shared_ptr<zeq::ZipOrigin> origin = zip->Origin();
  std::vector<TOPCItem*> todo{pkg.Root()};
  while (!todo.empty()) {
    TOPCItem* it = todo.back();
    todo.pop_back();
    for (int i = 0; i < it->Count(); ++i) todo.push_back(it->GetItems(i));
    if (!pkg.ItemExists(it)) continue;
    try {
      const std::string bytes = pkg.ItemReadBytes(it);
      const zeq::ZipEntryRecord seen = zip->Record(it->AbsoluteTarget());
      if (seen.Index < 0) continue;
      std::string again;
      if (zip->ReadHead(seen.Index, 8) != bytes.substr(0, 8)) std::abort();
      origin->Read(it->AbsoluteTarget(), seen, 8, again);
      if (again != bytes.substr(std::min<size_t>(8, bytes.size()))) std::abort();
    } catch (const zeq::Exception&) {
    }
  }
  try {
    if (auto s = pkg.ReadSettings()) {
      TQmtSimpleDOM dom;
      dom.LoadFromStream(*s);
      dom.Root()->Find(u"w:settings/w:defaultTabStop");
    }
    pkg.ReadStyles();
    pkg.ReadHeaderFooterImages();
    std::vector<std::u16string> links;
    pkg.ReadHyperlinks(links);
  } catch (const zeq::Exception&) {
  }
  return 0;
}
