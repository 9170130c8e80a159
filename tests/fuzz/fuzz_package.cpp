// Bytes in: open them as a Word package, walk every relationship and read every part.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "package/zeqreadwriteopc5.h"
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
  std::vector<TOPCItem*> todo{pkg.Root()};
  while (!todo.empty()) {
    TOPCItem* it = todo.back();
    todo.pop_back();
    for (int i = 0; i < it->Count(); ++i) todo.push_back(it->GetItems(i));
    if (!pkg.ItemExists(it)) continue;
    try {
      pkg.ItemReadBytes(it);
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
