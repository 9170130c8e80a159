// Bytes in: open them as a Word package, walk every relationship and read
// every part, whole and again as a picture reads it; then write the package
// again (its parts kept through SaveUnchecked) and read that back: the same
// relationships and the same parts, and a second write gives the same bytes.
#include <algorithm>
#include <cstddef>
#include <map>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "package/zeqreadwriteopc5.h"
#include "package/zeqreadwritezip5.h"
#include "xml/qmtzeqpsimpledom.h"

namespace {

// The text as the XML writer can give it: code points XML does not allow
// become U+FFFD.
std::u16string Writable(std::u16string_view AText) {
  std::u16string r(AText);
  for (size_t i = 0; i < r.size(); ++i) {
    const char16_t c = r[i];
    const bool high = c >= 0xD800 && c < 0xDC00, low = c >= 0xDC00 && c < 0xE000;
    if (high && i + 1 < r.size() && r[i + 1] >= 0xDC00 && r[i + 1] < 0xE000) {
      ++i;
      continue;
    }
    if ((c < 0x20 && c != 9 && c != 10 && c != 13) || c == 0xFFFE || c == 0xFFFF || high || low) r[i] = 0xFFFD;
  }
  return r;
}

// Every relationship ("source id type target", external ones marked) and
// every part's bytes.
struct TView {
  std::vector<std::u16string> Rels;
  std::map<std::u16string, std::string> Parts;
  bool operator==(const TView&) const = default;
};

TView View(TOPC_DOCX& APkg) {
  TView v;
  std::vector<TOPCItem*> todo{APkg.Root()};
  while (!todo.empty()) {
    TOPCItem* it = todo.back();
    todo.pop_back();
    if (APkg.ItemExists(it)) {
      try {
        v.Parts[it->AbsoluteTarget()] = APkg.ItemReadBytes(it);
      } catch (const zeq::Exception&) {
        v.Parts[it->AbsoluteTarget()] = "(unreadable)";
      }
    }
    if (it->SharedFrom()) continue;  // its children are walked under the first item
    for (int i = 0; i < it->Count(); ++i) {
      TOPCItem* c = it->GetItems(i);
      v.Rels.push_back(Writable(it->AbsoluteTarget() + u' ' + c->Id() + u' ' + c->Type_() + u' ' + c->Target() +
                                (c->IsExternal() ? u" external" : u"")));
      todo.push_back(c);
    }
  }
  return v;
}

// The package written again from what it read; empty when writing refused it.
std::string WriteAgain(TOPC_DOCX& APkg) {
  APkg.SaveUnchecked();
  APkg.Close();
  TZEQMemoryStream out;
  try {
    APkg.OpenWrite(out, true);
    TOPCItemList list;
    APkg.CollectUnchecked(list);
    for (TOPCItem* it : list)
      if (it->Data()) APkg.ItemWrite(APkg.ItemCreate(it->Parent(), it->Type_(), it->Target()), *it->Data());
    APkg.Close();
  } catch (const zeq::Exception&) {
    // Entries of one name (a relationship targeting "_rels/.rels", say), or
    // past the caps: refused.
    try {
      if (APkg.State() != opcsClosed) APkg.Close();
    } catch (const zeq::Exception&) {
    }
    return {};
  }
  return out.TakeBytes();
}

}  // namespace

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
    if (!it->SharedFrom())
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
  const std::u16string docPart = pkg.Document() ? pkg.Document()->AbsoluteTarget() : std::u16string();
  if (pkg.State() != opcsClosed) pkg.Close();
  // Parts whose bytes cannot be read are left out of the package written
  // again: compare what was readable.
  TView read = View(pkg);
  std::erase_if(read.Parts, [](const auto& p) { return p.second == "(unreadable)"; });
  const std::string again = WriteAgain(pkg);
  if (again.empty()) return 0;
  TZEQMemoryStream in2(again);
  TOPC_DOCX back(zl, ol);
  try {
    back.OpenRead(in2, true);
  } catch (const zeq::Exception&) {
    // Only a package whose main document could not be kept fails here.
    if (read.Parts.count(docPart)) std::abort();
    return 0;
  }
  const TView written = View(back);
  if (written.Rels != read.Rels) std::abort();
  for (const auto& [name, bytes] : read.Parts)
    if (written.Parts.count(name) && written.Parts.at(name) != bytes) std::abort();
  if (WriteAgain(back) != again) std::abort();
  return 0;
}
