/*
 * Reads and writes a zip based OPC package as a tree of relationship items under one root, with a
 * Word document layer on top. Opening for reading loads the archive, then the content types, then
 * walks the relationship parts from the root; part bytes are fetched later, through an item's
 * resolved target. Writing works the other way round: items and content types are collected in
 * memory while part data goes into the archive, and Close adds the content types and relationship
 * parts before it closes the zip. The container's state allows one open at a time, and item
 * pointers kept by the Word layer last only until the tree is cleared by the next OpenRead.
 */
#include "package/zeqreadwriteopc5.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "package/qmtzeqparsecontenttype.h"
#include "package/qmtzeqparseopc.h"
#include "xml/qmtzeqpwritexml.h"

namespace zeq {

// The comparison is one-sided: AKnown is expected in the transitional form and AType may be either
// form. A strict type matches when the text after its prefix equals the text after the known
// prefix; the extended properties type is the one name spelled differently in the two forms.
bool SameRelationshipType(std::u16string_view AType, std::u16string_view AKnown) {
  if (AType == AKnown) return true;
  if (!AKnown.starts_with(TransitionalRelationshipPrefix) || !AType.starts_with(StrictRelationshipPrefix)) return false;
  const std::u16string_view known = AKnown.substr(TransitionalRelationshipPrefix.size());
  const std::u16string_view strict = AType.substr(StrictRelationshipPrefix.size());
  return strict == known || (known == u"extended-properties" && strict == u"extendedProperties");
}

// Turns a relationship target into a part name without a leading slash. From "word/document.xml"
// the target "media/a.png" gives "word/media/a.png", "../x.xml" gives "x.xml" and "/x.xml" gives
// "x.xml" too. The result is empty when the target does not end in a name, and callers take an
// empty name as "no part".
std::u16string ResolvePartName(std::u16string_view ASourcePart, std::u16string_view ATarget) {
  std::u16string joined;
  if (!ATarget.empty() && (ATarget.front() == u'/' || ATarget.front() == u'\\')) {
    joined = ATarget;
  } else {
    size_t slash = ASourcePart.rfind(u'/');
    if (slash != std::u16string_view::npos) joined = ASourcePart.substr(0, slash + 1);
    joined += ATarget;
  }
  // Windows tools write a backslash for "/", in targets as in entry names.
  std::replace(joined.begin(), joined.end(), u'\\', u'/');
  std::vector<std::u16string_view> segs;
  std::u16string_view rest(joined);
  bool lastNamesPart = false;
  for (;;) {
    size_t slash = rest.find(u'/');
    std::u16string_view seg = rest.substr(0, slash);
    // Overwritten on each pass, so after the loop it describes the last segment alone. "media/"
    // ends in an empty segment and "a/.." in a dot segment, so both resolve to nothing although
    // segments may be left in the list.
    lastNamesPart = !(seg.empty() || seg == u"." || seg == u"..");
    if (seg == u"..") {
      // Without the test, "../../../x.xml" from "word/document.xml" would pop an empty vector; as
      // it is, it resolves to "x.xml".
      if (!segs.empty()) segs.pop_back();  // above the root stays at the root
    } else if (lastNamesPart) {
      segs.push_back(seg);
    }
    if (slash == std::u16string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::u16string r;
  if (!lastNamesPart) return r;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (i) r += u'/';
    r += segs[i];
  }
  return r;
}

// "word/document.xml" gives "word/_rels/document.xml.rels", and a name without a folder gives
// "_rels/name.rels". The name must already be resolved, since the last slash decides where the
// folder ends.
std::u16string RelationshipPartName(std::u16string_view APartName) {
  size_t slash = APartName.rfind(u'/');
  std::u16string r;
  if (slash != std::u16string_view::npos) {
    r = APartName.substr(0, slash + 1);
    APartName.remove_prefix(slash + 1);
  }
  r += u"_rels/";
  r += APartName;
  r += u".rels";
  return r;
}

OPCLimits OPCLimits::Defaults() { return OPCLimits{Limits::MaxPackageItems, Limits::MaxRelationshipDepth}; }

}  // namespace zeq

namespace {

constexpr std::u16string_view kRootType = u"__ROOT__";
// New items point here until they are given a type, so FType can be dereferenced without a null
// test, as IsRoot does.
const std::u16string kNoType;
constexpr std::u16string_view kContentTypesPart = u"[Content_Types].xml";

}  // namespace

// ---- TOPCItem ----

TOPCItem::TOPCItem(TOPCContainer* AOwner, TOPCItem* AParent)
    : FOwner(AOwner), FParent(AParent), FIndex(AParent ? AParent->Count() : -1), FType(&kNoType) {}

TOPCItem::~TOPCItem() = default;

// The children and the indexes over them go together, because the indexes hold positions in
// FChilds. The item's own id, target and type stay, which lets the container clear its root and
// use it again.
void TOPCItem::Clear() {
  FData.reset();
  FSharedFrom = nullptr;
  FChilds.clear();
  FChildIndex.clear();
  FTargetIndex.clear();
  FTargetIndexed = false;
  FHasRelationshipPart = false;
}

std::u16string TOPCItem::Target() const {
  if (FPath.empty()) return FName;
  return FPath + u'/' + FName;
}

// FTargetMode must be set before this call: an external target is kept whole in FName, since its
// slashes are not package folders. An internal "media/a.png" becomes path "media" and name
// "a.png", which Target joins again.
void TOPCItem::SetTarget(std::u16string_view AValue) {
  size_t slash = AValue.rfind(u'/');
  if (FTargetMode == otmExternal || slash == std::u16string_view::npos) {
    FPath.clear();
    FName = AValue;
  } else {
    FPath = AValue.substr(0, slash);
    FName = AValue.substr(slash + 1);
  }
}

bool TOPCItem::IsRoot() const { return *FType == kRootType; }

TOPCItem* TOPCItem::AddChild(std::u16string AId, std::unique_ptr<TOPCItem> AChild) {
  AChild->FId = std::move(AId);
  // Both indexes take the position the child is about to get, so they must be filled before the
  // push. emplace leaves an existing key alone: with a duplicate id the first child stays the one
  // that Find returns, while the later one is still in the list.
  FChildIndex.emplace(zeq::LowerAscii(AChild->FId), FChilds.size());
  // Before the first target lookup there is nothing to maintain here; FindIndexed builds the index
  // from the whole list at that point.
  if (FTargetIndexed) FTargetIndex.emplace(TargetKey(AChild->Target(), AChild->FTargetMode), FChilds.size());
  FChilds.push_back(std::move(AChild));
  return FChilds.back().get();
}

// The leading letter keeps external and internal targets apart in one map. Internal targets are
// folded like entry names, external ones are compared exactly.
std::u16string TOPCItem::TargetKey(std::u16string_view ATarget, TOPCTargetMode AMode) {
  return AMode == otmExternal ? u'e' + std::u16string(ATarget) : u'i' + zeq::FoldEntryName(ATarget);
}

// Builds the target index on first use, so items that are never searched by target don't pay for
// it. Index and flag belong to the item that holds the children, so items sharing those children
// share the index as well.
TOPCItem* TOPCItem::FindIndexed(std::u16string_view ATarget, TOPCTargetMode AMode) const {
  const TOPCItem& kids = Kids();
  if (!kids.FTargetIndexed) {
    for (size_t i = 0; i < kids.FChilds.size(); ++i)
      kids.FTargetIndex.emplace(TargetKey(kids.FChilds[i]->Target(), kids.FChilds[i]->FTargetMode), i);
    kids.FTargetIndexed = true;
  }
  auto it = kids.FTargetIndex.find(TargetKey(ATarget, AMode));
  return it == kids.FTargetIndex.end() ? nullptr : kids.FChilds[it->second].get();
}

// Ids are matched without regard to ASCII case, with the same lowering that AddChild uses for its
// keys.
TOPCItem* TOPCItem::Find(std::u16string_view AId) const {
  const TOPCItem& kids = Kids();
  auto it = kids.FChildIndex.find(zeq::LowerAscii(AId));
  return it == kids.FChildIndex.end() ? nullptr : kids.FChilds[it->second].get();
}

std::u16string TOPCItem::FindTarget(std::u16string_view AId) const {
  TOPCItem* c = Find(AId);
  return c ? c->Target() : std::u16string();
}

// An internal child wins over an external one with the same target text.
TOPCItem* TOPCItem::FindByTarget(std::u16string_view ATarget) const {
  if (TOPCItem* internal = FindIndexed(ATarget, otmInternal)) return internal;
  return FindIndexed(ATarget, otmExternal);
}

// The result tells whether the list holds anything, not whether this call found something: with
// AClearList false, entries from earlier calls count too.
bool TOPCItem::FindByType(std::u16string_view ATypeName, TOPCItemList& AList, bool AClearList) const {
  if (AClearList) AList.Clear();
  for (const auto& c : Kids().FChilds)
    if (c->IsType(ATypeName)) AList.Add(c.get());
  return AList.Count() > 0;
}

// For types that may occur once under an item: no match gives null, a second match throws.
TOPCItem* TOPCItem::FindByType(std::u16string_view ATypeName) const {
  TOPCItem* found = nullptr;
  for (const auto& c : Kids().FChilds) {
    if (!c->IsType(ATypeName)) continue;
    if (found) throw zeq::Exception("OPC: only one item of type " + zeq::ToUtf8(ATypeName) + " excpected");
    found = c.get();
  }
  return found;
}

std::u16string TOPCItem::AbsolutePath() const {
  size_t slash = FAbsoluteTarget.rfind(u'/');
  return slash == std::u16string::npos ? std::u16string() : FAbsoluteTarget.substr(0, slash);
}

// Descendants through shared children too, each once.
void TOPCItem::CheckoutAll() {
  std::vector<TOPCItem*> todo{this};
  // Marked when pushed rather than when popped, so a child reached through several sharing items
  // enters the stack once and the walk ends.
  std::unordered_set<const TOPCItem*> seen{this};
  while (!todo.empty()) {
    TOPCItem* it = todo.back();
    todo.pop_back();
    it->FCheckedOut = true;
    for (const auto& c : it->Kids().FChilds)
      if (seen.insert(c.get()).second) todo.push_back(c.get());
  }
}

TOPCItem* TOPCItem::NewWriteChild(std::u16string_view AType, std::u16string_view ATarget, TOPCTargetMode AMode) {
  // A later item of a part adds to the relationships of the part's first item.
  TOPCItem& holder = FSharedFrom ? *FSharedFrom : *this;
  // The counter is shared by the whole container and raised before the test, so exactly FMaxItems
  // items are accepted and the next one throws.
  if (FOwner && ++FOwner->FItemCount > FOwner->FOPCLimits.FMaxItems)
    throw zeq::Exception("OPC: more than " + std::to_string(FOwner->FOPCLimits.FMaxItems) + " relationship items");
  std::u16string id;
  // Starts at the child count plus one and moves up past ids already in use. With two children the
  // first try is rId3; if that is taken, rId4 follows. The empty id forces the first pass.
  for (size_t n = size_t(holder.Count()) + 1; id.empty() || holder.Find(id); ++n) id = u"rId" + zeq::FromUtf8(std::to_string(n));
  auto child = std::make_unique<TOPCItem>(FOwner, &holder);
  // The mode comes first because SetTarget splits the target depending on it.
  child->FTargetMode = AMode;
  child->FType = FOwner->InternType(AType);
  child->SetTarget(ATarget);
  // Resolved against the holder's part, as relationship targets are relative to the part that owns
  // them. External children keep an empty absolute target.
  if (AMode == otmInternal) child->FAbsoluteTarget = zeq::ResolvePartName(holder.FAbsoluteTarget, ATarget);
  child->FState = opcsWrite;
  return holder.AddChild(std::move(id), std::move(child));
}

// Asking again for the same internal target returns the existing child with the type and id it
// already has, so one part does not get two relationships from the same owner.
TOPCItem* TOPCItem::AddNew(std::u16string_view AType, std::u16string_view ATarget) {
  if (TOPCItem* same = FindIndexed(ATarget, otmInternal)) return same;
  return NewWriteChild(AType, ATarget, otmInternal);
}

// Makes a new child on every call, even for a target that is already there; each gets its own id.
TOPCItem* TOPCItem::AddNewExternal(std::u16string_view AType, std::u16string_view ATarget) {
  return NewWriteChild(AType, ATarget, otmExternal);
}

// ---- TOPC_ContentTypes ----

void TOPC_ContentTypes::Clear() {
  FItems.clear();
  FDefaults.clear();
  FOverrides.clear();
}

void TOPC_ContentTypes::AddDefault(std::u16string_view AExtension, std::u16string_view AContentType) {
  std::u16string ext(AExtension);
  // The first entry for an extension wins. The map stores the position in FItems, so entries must
  // not be removed or reordered singly.
  if (FDefaults.count(ext)) return;
  FDefaults.emplace(ext, int(FItems.size()));
  FItems.push_back(std::make_unique<TOPC_ContentTypeDefault>(std::move(ext), std::u16string(AContentType)));
}

// Names are stored with a leading slash, so "word/styles.xml" and "/word/styles.xml" are one
// entry. The first content type given for a part is kept.
void TOPC_ContentTypes::AddOverride(std::u16string_view APartName, std::u16string_view AContentType) {
  std::u16string name;
  if (APartName.empty() || APartName.front() != u'/') name = u"/";
  name += APartName;
  if (FOverrides.count(name)) return;
  FOverrides.emplace(name, int(FItems.size()));
  FItems.push_back(std::make_unique<TOPC_ContentTypeOverride>(std::move(name), std::u16string(AContentType)));
}

int TOPC_ContentTypes::FindDefault(std::u16string_view AExtension) const {
  auto it = FDefaults.find(std::u16string(AExtension));
  return it == FDefaults.end() ? -1 : it->second;
}

// Looks the name up as given, so the caller has to pass the leading slash that AddOverride stores.
int TOPC_ContentTypes::FindOverride(std::u16string_view APartName) const {
  auto it = FOverrides.find(std::u16string(APartName));
  return it == FOverrides.end() ? -1 : it->second;
}

void TOPC_ContentTypes::SetDefaultDOCX() {
  AddDefault(u"rels", u"application/vnd.openxmlformats-package.relationships+xml");
  AddDefault(u"xml", u"application/xml");
  AddDefault(u"jpeg", u"image/jpeg");
  AddDefault(u"png", u"image/png");
  AddDefault(u"bmp", u"image/bmp");
  AddDefault(u"wmf", u"image/x-wmf");
  AddDefault(u"emf", u"image/x-emf");
  AddDefault(u"gif", u"image/gif");
  AddDefault(u"tiff", u"image/tiff");
}

// ---- TOPCContainer ----

TOPCContainer::TOPCContainer() : TOPCContainer(zeq::ZipLimits::Defaults(), zeq::OPCLimits::Defaults()) {}

TOPCContainer::TOPCContainer(const zeq::ZipLimits& AZipLimits, const zeq::OPCLimits& AOPCLimits)
    : FRoot(std::make_unique<TOPCItem>(this, nullptr)), FZipLimits(AZipLimits), FOPCLimits(AOPCLimits) {
  // The root's type is interned like any other, which is why Clear must spare that one entry.
  FRoot->FType = InternType(kRootType);
}

// Items hold a pointer to one shared text per distinct type. Nodes of the set don't move when it
// grows, so the pointers stay valid until the entry is erased. The budget is charged once per new
// type and before the insert, so nothing is kept when the charge throws.
const std::u16string* TOPCContainer::InternType(std::u16string_view AType) {
  const std::u16string type(AType);
  if (auto it = FTypes.find(type); it != FTypes.end()) return &*it;
  // The node, its bucket and the text.
  zeq::ChargeLoad(zeq::HeapCost(sizeof(std::u16string) + 16) + 16 + zeq::TextHeapCost(type.size()));
  return &*FTypes.insert(type).first;
}

TOPCContainer::~TOPCContainer() = default;

void TOPCContainer::Clear() {
  // The items go first, since they point into FTypes, which is emptied next.
  FRoot->Clear();
  // The root's type stays (nothing allocated here).
  for (auto it = FTypes.begin(); it != FTypes.end();) it = *it == kRootType ? std::next(it) : FTypes.erase(it);
  FContentTypes.Clear();
  FItemCount = 0;
}

void TOPCContainer::Report(std::string AText) {
  // The callback sees the text before it is moved into the list.
  if (OnReport) OnReport(AText);
  FReports.push_back(std::move(AText));
}

void TOPCContainer::CheckClosed() const {
  if (FState != opcsClosed) throw zeq::Exception("OPC is allready open");
}

// A failed load leaves the state at opcsRead, so Close is needed before the container can be
// opened again. Reports of an earlier package are dropped here, not in Clear.
void TOPCContainer::OpenRead(TZEQStream& AStream, bool) {
  CheckClosed();
  FZIP.reset();
  auto zip = std::make_unique<TZRBZipArchiveIntfRtl>(FZipLimits);
  Clear();
  FReports.clear();
  FState = opcsRead;
  zip->LoadFromStream(AStream);
  // Handed over only once the archive has loaded, so after a failed load FZIP is empty and the
  // part readers answer "not open".
  FZIP = std::move(zip);
  ReadContentTypes();
  LoadRelationships();
}

void TOPCContainer::ReadContentTypes() {
  auto stream = FZIP->OpenStream(kContentTypesPart);
  const zeq::TLoadPartScope named("[Content_Types].xml");
  TQMTDocContentType doc;
  try {
    doc.LoadFromStream(*stream);
  } catch (const zeq::Exception& e) {
    // Writing the package again, the part is named.
    if (!FWholeGraph) throw;
    zeq::RaiseBrokenPackage("content types [Content_Types].xml: " + zeq::ErrorText(e));
  }
  const TCT_Types* types = doc.Types();
  // Each kept entry counts against the load's budget as it is made: the
  // entry, its slot, its index entry and its texts (the key twice).
  auto charge = [](std::u16string_view AKey, std::u16string_view AType) {
    zeq::ChargeLoad(zeq::Limits::ContentTypeBytes + 2 * zeq::TextHeapCost(AKey.size()) + zeq::TextHeapCost(AType.size()));
  };
  // Defaults and overrides are added in document order; where a key is repeated, the Add methods
  // keep the first. A repeated entry is still charged.
  for (int i = 0; i < types->FDefaultQmtList.Count(); ++i) {
    const TCT_Default* d = types->FDefaultQmtList.GetItems(i);
    charge(d->FExtension, d->FContentType);
    FContentTypes.AddDefault(d->FExtension, d->FContentType);
  }
  for (int i = 0; i < types->FOverrideQmtList.Count(); ++i) {
    const TCT_Override* o = types->FOverrideQmtList.GetItems(i);
    charge(o->FPartName, o->FContentType);
    FContentTypes.AddOverride(o->FPartName, o->FContentType);
  }
}

namespace {

// Parts whose own relationships no reader follows: pictures, media, fonts,
// embedded objects and packages, custom XML, the thumbnail and the glossary
// (building blocks). Their relationship parts are left unread; the item
// itself is kept.
bool EndsTheGraph(const TOPCItem& AItem) {
  // These are the parts of the type after the prefix, compared exactly. The same list serves the
  // transitional and the strict prefix.
  static constexpr std::u16string_view kOfficeTypes[] = {u"image",   u"font",      u"oleObject",      u"package",
                                                         u"customXml", u"customXmlProps", u"audio", u"video",
                                                         u"glossaryDocument"};
  const std::u16string_view type = AItem.Type_();
  // The thumbnail type has a prefix of its own, so the loop below would not recognise it.
  if (type == u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail") return true;
  for (std::u16string_view prefix : {zeq::TransitionalRelationshipPrefix, zeq::StrictRelationshipPrefix})
    if (type.starts_with(prefix))
      return std::find(std::begin(kOfficeTypes), std::end(kOfficeTypes), type.substr(prefix.size())) !=
             std::end(kOfficeTypes);
  return false;
}

}  // namespace

// The graph is read breadth first. Each distinct part's relationships are
// read once, below the first item that reaches the part (the one nearest the
// root); every other item that reaches it shows that item's children and
// has none of its own, unless the part is on its own path (a cycle: no
// children then). So the item count is the sum over distinct parts and work
// stays linear in the relationship parts. The depth is capped as well.
// A damaged relationship part below the package's own parts is reported and
// left out. Parts no reader looks into end the graph (EndsTheGraph).
void TOPCContainer::LoadRelationships() {
  struct TPending {
    TOPCItem* Item;
    uint32_t Depth;
  };
  // The root has depth 0, the items of the package's own relationships depth 1. Taking from the
  // front and adding at the back means a part is first reached at its smallest depth.
  std::deque<TPending> queue{{FRoot.get(), 0}};
  // Folded part names given to an item to expand, with that item.
  std::unordered_map<std::u16string, TOPCItem*> reached;
  while (!queue.empty()) {
    const TPending at = queue.front();
    queue.pop_front();
    TOPCItem* item = at.Item;
    // The root has no part name, so its relationship part is named directly.
    std::u16string rels = item == FRoot.get() ? std::u16string(u"_rels/.rels")
                                               : zeq::RelationshipPartName(item->FAbsoluteTarget);
    // Having no relationship part is the normal case for many parts, not an error.
    if (FZIP->Find(rels) < 0) continue;
    const zeq::TLoadPartScope named(zeq::ToUtf8(rels).c_str());
    TQMTDocOPC doc;
    try {
      auto stream = FZIP->OpenStream(rels);
      doc.LoadFromStream(*stream);
    } catch (const zeq::Exception& e) {
      // The package's and its main parts' relationships are needed; those of
      // a part further down are left out when damaged. Writing the package
      // again, each names the part.
      if (at.Depth <= 1 && !FWholeGraph) throw;
      if (FWholeGraph) zeq::RaiseBrokenPackage("relationships " + zeq::ToUtf8(rels) + ": " + zeq::ErrorText(e));
      Report("relationships " + zeq::ToUtf8(rels) + " left out: " + zeq::ErrorText(e));
      continue;
    }
    // Set only after the part was parsed. It lets WriteRelationships write the part again even
    // when it lists no relationships.
    item->FHasRelationshipPart = true;
    const auto& list = doc.Relationships()->FRelationshipQmtList;
    for (int i = 0; i < list.Count(); ++i) {
      const TCT_Relationship* r = list.GetItems(i);
      // Counts every relationship, including repeated and external ones, so the limit bounds the
      // tree before the next item is allocated.
      if (++FItemCount > FOPCLimits.FMaxItems)
        zeq::RaiseBrokenPackage("package: more than " + std::to_string(FOPCLimits.FMaxItems) +
                                " relationship items");
      // The item, its texts and its id's index entry, as each is made.
      zeq::ChargeLoad(zeq::Limits::PackageItemBytes + 2 * zeq::TextHeapCost(r->FId.size()) +
                      2 * zeq::TextHeapCost(r->FTarget.size()) +
                      zeq::TextHeapCost(item->FAbsoluteTarget.size() + 1 + r->FTarget.size()) +
                      zeq::TextHeapCost(r->FContent.size()));
      auto child = std::make_unique<TOPCItem>(this, item);
      // Must stand before SetTarget, which keeps external targets unsplit.
      child->FTargetMode = r->FTargetMode == sttmExternal ? otmExternal : otmInternal;
      child->FType = InternType(r->FType);
      child->SetTarget(r->FTarget);
      child->FText = r->FContent;
      if (child->FTargetMode == otmInternal)
        child->FAbsoluteTarget = zeq::ResolvePartName(item->FAbsoluteTarget, r->FTarget);
      TOPCItem* c = item->AddChild(r->FId, std::move(child));
      const std::u16string& part = c->FAbsoluteTarget;
      // An empty part name means an external target or one that names no part. When the whole
      // graph is wanted, pictures and the like are followed too, so that their relationships are
      // not lost.
      if (part.empty() || (!FWholeGraph && EndsTheGraph(*c))) continue;
      // The first item to reach a part claims it here, before the depth test. Later items come at
      // the same depth or deeper, so they could not expand a part that was too deep for the first.
      if (auto [first, added] = reached.emplace(zeq::FoldEntryName(part), c); !added) {
        // A part on the item's own path (a cycle) is not entered again;
        // only its first item can hold children, so the path holds the part
        // when that item is an ancestor.
        bool onPath = false;
        // Example: the document names a header, and the header names the document again. Walking
        // up from the header meets the document's first item, so the inner document item stays
        // childless. Sharing there would make the tree endless for anyone walking the children.
        for (const TOPCItem* up = item; up && !onPath; up = up->FParent) onPath = up == first->second;
        if (!onPath) c->FSharedFrom = first->second;
        continue;
      }
      // With FMaxDepth 3, relationship parts are read for items at depth 0, 1 and 2. An item at
      // depth 3 is kept but not queued.
      if (at.Depth + 1 >= FOPCLimits.FMaxDepth) {
        if (FWholeGraph && FZIP->Find(zeq::RelationshipPartName(part)) >= 0)
          zeq::RaiseBrokenPackage("relationships of " + zeq::ToUtf8(part) + ": deeper than " +
                                  std::to_string(FOPCLimits.FMaxDepth));
        Report("relationships of " + zeq::ToUtf8(part) + " not followed: deeper than " +
               std::to_string(FOPCLimits.FMaxDepth));
        continue;
      }
      queue.push_back({c, at.Depth + 1});
    }
  }
}

// An unknown id or a null owner gives null, while an id that exists with another type throws, as
// the document then contradicts itself.
TOPCItem* TOPCContainer::ItemOpenRead(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view AId) {
  TOPCItem* it = AOwner ? AOwner->Find(AId) : nullptr;
  if (!it) return nullptr;
  if (!it->IsType(AType))
    throw zeq::Exception("OPC Item is not of excpected type \"" + zeq::ToUtf8(AType) + "\"");
  it->FState = opcsRead;
  return it;
}

// No match gives null; more than one match throws from FindByType.
TOPCItem* TOPCContainer::ItemOpenRead(TOPCItem* AOwner, std::u16string_view AType) {
  TOPCItem* it = AOwner ? AOwner->FindByType(AType) : nullptr;
  if (it) it->FState = opcsRead;
  return it;
}

// Accepts null and external items and answers false for them, so callers can ask before opening.
bool TOPCContainer::ItemExists(const TOPCItem* AItem) const {
  return FZIP && AItem && !AItem->FAbsoluteTarget.empty() && FZIP->Find(AItem->FAbsoluteTarget) >= 0;
}

namespace {

// The gate for reading and writing by item: it turns an external or unresolved target into an
// error before the archive is asked.
const std::u16string& PartOf(const TOPCItem* AItem) {
  if (AItem->IsExternal() || AItem->AbsoluteTarget().empty())
    throw zeq::Exception("Can not open OPC target " + zeq::ToUtf8(AItem->Target()) + ": not a part of the package");
  return AItem->AbsoluteTarget();
}

}  // namespace

std::string TOPCContainer::ItemReadBytes(TOPCItem* AItem) {
  if (!FZIP) throw zeq::Exception("OPC is not open");
  std::string r = FZIP->ReadBytes(PartOf(AItem));
  // Comes after the read, so a part that failed to read is not marked as checked out and
  // SaveUnchecked still considers it.
  if (FAutoCheckout) AItem->Checkout();
  return r;
}

std::unique_ptr<TZEQStream> TOPCContainer::ItemOpenStream(TOPCItem* AItem) {
  if (!FZIP) throw zeq::Exception("OPC is not open");
  auto s = FZIP->OpenStream(PartOf(AItem));
  if (FAutoCheckout) AItem->Checkout();
  return s;
}

std::unique_ptr<TZEQMemoryStream> TOPCContainer::ItemReadStream(TOPCItem* AItem) {
  if (!FZIP) throw zeq::Exception("OPC is not open");
  auto s = FZIP->ReadStream(PartOf(AItem));
  if (FAutoCheckout) AItem->Checkout();
  return s;
}

// Changes the item's state alone; streams already handed out are not touched. Closing an item
// twice throws.
void TOPCContainer::ItemClose(TOPCItem* AItem) {
  if (AItem->FState != opcsRead && AItem->FState != opcsWrite)
    throw zeq::Exception("Close on not open OPC Item.");
  AItem->FState = opcsClosed;
}

std::unique_ptr<TZEQStream> TOPCContainer::ReadContentType() {
  // Gives null rather than an error when nothing is open or the entry is missing.
  if (!FZIP || FZIP->Find(kContentTypesPart) < 0) return nullptr;
  return FZIP->OpenStream(kContentTypesPart);
}

// When reading, this only changes the state: FZIP and the tree stay until the next open. When
// writing, content types and relationships wait until here because ItemCreate may add to both up
// to the last moment.
void TOPCContainer::Close() {
  if (FState != opcsWrite || !FZIP) {
    FState = opcsClosed;
    return;
  }
  try {
    WriteContentTypes();
    WriteRelationships();
    FZIP->Close();
  } catch (...) {
    // The state is reset on failure too; otherwise CheckClosed would refuse every later open.
    FState = opcsClosed;
    throw;
  }
  FState = opcsClosed;
}

// ---- TOPCContainer: writing ----

namespace {

constexpr std::u16string_view kContentTypesNamespace = u"http://schemas.openxmlformats.org/package/2006/content-types";

std::u16string XmlnsAttribute(std::u16string_view ANamespace) {
  std::string text;
  AppendXmlEscaped(text, ANamespace, true);
  return u"xmlns=\"" + zeq::FromUtf8(text) + u"\"";
}

}  // namespace

// Unlike OpenRead this does not clear the tree or the content types, so what was set up or loaded
// before is written by Close. If AOpen throws, FZIP stays empty and the state stays closed.
void TOPCContainer::StartWriting(const std::function<void(TZRBZipArchiveIntfRtl&)>& AOpen) {
  CheckClosed();
  FZIP.reset();
  auto zip = std::make_unique<TZRBZipArchiveIntfRtl>(FZipLimits);
  AOpen(*zip);
  FZIP = std::move(zip);
  FState = opcsWrite;
}

void TOPCContainer::OpenWrite(TZEQMemoryStream& AStream, bool) {
  StartWriting([&AStream](TZRBZipArchiveIntfRtl& AZip) { AZip.SaveToStream(AStream); });
}

void TOPCContainer::OpenWrite(TZEQByteSink& ASink) {
  StartWriting([&ASink](TZRBZipArchiveIntfRtl& AZip) { AZip.SaveToSink(ASink); });
}

TOPCItem* TOPCContainer::ItemCreate(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget,
                                    std::u16string_view AContentType) {
  TOPCItem* it = AOwner->AddNew(AType, ATarget);
  it->FState = opcsWrite;
  // An item without a content type of its own relies on the default for its extension. For an item
  // that AddNew returned again, the override already recorded is kept.
  if (!AContentType.empty() && !it->FAbsoluteTarget.empty()) FContentTypes.AddOverride(it->FAbsoluteTarget, AContentType);
  return it;
}

TOPCItem* TOPCContainer::ItemCreateExternal(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget) {
  return AOwner->AddNewExternal(AType, ATarget);
}

// Checks that both the item and the package are open for writing, then splits the name at the last
// slash: "word/media/a.png" gives "word/media" and "a.png", while a part at the root gets an empty
// folder.
std::pair<std::u16string, std::u16string> TOPCContainer::WritePart(const TOPCItem* AItem) const {
  if (!AItem || AItem->FState != opcsWrite) throw zeq::Exception("OPC Item is not opened for writing.");
  if (FState != opcsWrite || !FZIP) throw zeq::Exception("OPC is not open for writing");
  const std::u16string& part = PartOf(AItem);
  const size_t slash = part.rfind(u'/');
  if (slash == std::u16string::npos) return {std::u16string(), part};
  return {part.substr(0, slash), part.substr(slash + 1)};
}

std::unique_ptr<TZEQMemoryStream> TOPCContainer::ItemCreateStream(TOPCItem* AItem) {
  const auto [folder, name] = WritePart(AItem);
  return FZIP->CreateStream(folder, name);
}

void TOPCContainer::ItemWrite(TOPCItem* AItem, TZEQStream& ASource) {
  const auto [folder, name] = WritePart(AItem);
  FZIP->Write(folder, name, ASource);
}

void TOPCContainer::ItemCloseStream(std::unique_ptr<TZEQMemoryStream> AStream) {
  if (!FZIP) throw zeq::Exception("OPC is not open for writing");
  FZIP->CloseStream(std::move(AStream));
}

void TOPCContainer::ItemBeginEntry(TOPCItem* AItem) {
  const auto [folder, name] = WritePart(AItem);
  FZIP->BeginEntry(folder, name);
}

void TOPCContainer::CollectUnchecked(TOPCItemList& AList) const {
  // Walks FChilds rather than Kids, so shared children are listed once, under the item that owns
  // them. The root is left out by its empty name.
  std::vector<TOPCItem*> todo{FRoot.get()};
  while (!todo.empty()) {
    TOPCItem* it = todo.back();
    todo.pop_back();
    if (!it->FCheckedOut && !it->FName.empty()) AList.Add(it);
    // Pushed from last to first, so that the stack hands the children out in document order.
    for (size_t i = it->FChilds.size(); i-- > 0;) todo.push_back(it->FChilds[i].get());
  }
}

void TOPCContainer::SaveUnchecked(const TKeepBytes& AKeepBytes) {
  TOPCItemList list;
  CollectUnchecked(list);
  std::unordered_set<std::u16string> kept;
  // Several items can name one part; the first in the list gets the data and the others are passed
  // over. External targets have no bytes to keep.
  for (TOPCItem* it : list)
    if (!it->IsExternal() && kept.insert(zeq::FoldEntryName(it->FAbsoluteTarget)).second) SaveItemData(it, AKeepBytes);
}

// Fills FData and FContent from the open archive. Both stay empty when the part is missing or
// can't be read, so one damaged part does not stop the others from being saved.
void TOPCContainer::SaveItemData(TOPCItem* AItem, const TKeepBytes& AKeepBytes) {
  AItem->FData.reset();
  AItem->FContent.clear();
  if (!ItemExists(AItem)) return;
  std::u16string content;
  // Overrides are stored with a leading slash while resolved part names have none. Without an
  // override the content type stays empty, and that is what AKeepBytes gets to see.
  const int i = FContentTypes.FindOverride(u"/" + AItem->FAbsoluteTarget);
  if (i >= 0) content = FContentTypes.GetItems(i)->ContentType();
  // An empty AKeepBytes keeps the bytes of every part. When it answers false, the content type
  // alone is recorded.
  if (!AKeepBytes || AKeepBytes(content)) {
    try {
      AItem->FData = std::make_unique<TZEQMemoryStream>(FZIP->ReadBytes(AItem->FAbsoluteTarget));
    } catch (const zeq::Exception&) {
      AItem->FData.reset();
      return;
    }
  }
  AItem->FContent = std::move(content);
}

void TOPCContainer::WriteContentTypes() {
  TQMTDocContentType doc;
  doc.Root()->FRootAttributes.Add(XmlnsAttribute(kContentTypesNamespace));
  TCT_Types* types = doc.Types();
  // FItems mixes both kinds in the order they were added; they are sorted into the two lists of
  // the XML type here, each keeping its own order.
  for (int i = 0; i < FContentTypes.Count(); ++i) {
    const TOPC_ContentType* ct = FContentTypes.GetItems(i);
    if (auto* d = dynamic_cast<const TOPC_ContentTypeDefault*>(ct)) {
      TCT_Default* e = types->FDefaultQmtList.Add();
      e->FExtension = d->Extension();
      e->FContentType = d->ContentType();
    } else if (auto* o = dynamic_cast<const TOPC_ContentTypeOverride*>(ct)) {
      TCT_Override* e = types->FOverrideQmtList.Add();
      e->FPartName = o->PartName();
      e->FContentType = o->ContentType();
    }
  }
  auto stream = FZIP->CreateStream(kContentTypesPart);
  doc.SaveToStream(*stream);
  FZIP->CloseStream(std::move(stream));
}

// Every item with children of its own, depth first (an item before its
// children), gives its relationship part; items that share their children
// have none of their own, so each part's relationships are written once.
void TOPCContainer::WriteRelationships() {
  std::vector<const TOPCItem*> todo{FRoot.get()};
  while (!todo.empty()) {
    const TOPCItem* it = todo.back();
    todo.pop_back();
    // The children are pushed before the test below, so an item that writes nothing itself does
    // not cut off what lies under it.
    for (size_t i = it->FChilds.size(); i-- > 0;) todo.push_back(it->FChilds[i].get());
    // An item without children is skipped unless a relationship part was read for it. One without
    // a part name is skipped as well, as there is no place to put its relationships; the root is
    // the exception.
    if ((it->FChilds.empty() && !it->FHasRelationshipPart) || (it != FRoot.get() && it->FAbsoluteTarget.empty()))
      continue;
    TQMTDocOPC doc;
    if (!FXmlns.empty()) doc.Root()->FRootAttributes.Add(XmlnsAttribute(FXmlns));
    for (const auto& c : it->FChilds) {
      TCT_Relationship* r = doc.Relationships()->FRelationshipQmtList.Add();
      r->FId = c->FId;
      r->FType = c->Type_();
      // Set for external targets only; internal ones stay at the default mode.
      if (c->IsExternal()) r->FTargetMode = sttmExternal;
      // The target is written as it was given, relative to the owner, not as the resolved name.
      r->FTarget = c->Target();
    }
    auto stream = FZIP->CreateStream(it == FRoot.get() ? std::u16string(u"_rels/.rels")
                                                       : zeq::RelationshipPartName(it->FAbsoluteTarget));
    doc.SaveToStream(*stream);
    FZIP->CloseStream(std::move(stream));
  }
}

// ---- TOPC_DOCX ----

TOPC_DOCX::TOPC_DOCX() : TOPC_DOCX(zeq::ZipLimits::Defaults(), zeq::OPCLimits::Defaults()) {}

TOPC_DOCX::TOPC_DOCX(const zeq::ZipLimits& AZipLimits, const zeq::OPCLimits& AOPCLimits)
    : TOPCContainer(AZipLimits, AOPCLimits) {
  // These defaults serve a container that is opened for writing first. OpenRead clears them and
  // takes the package's own.
  ContentTypes().SetDefaultDOCX();
  // Reading a part then leaves it unchecked; callers who handled a part must call Checkout
  // themselves or SaveUnchecked will keep it.
  SetAutoCheckout(false);
  SetXmlns(std::u16string(zeq::PackageRelationshipsNamespace));
}

TOPC_DOCX::~TOPC_DOCX() = default;

void TOPC_DOCX::OpenRead(TZEQStream& AStream, bool AUseAlternateZip) {
  // Checked before anything is reset, so a refused call leaves the pointers of the package that is
  // still open intact.
  CheckClosed();
  // These and the result list point into the tree that the base class is about to clear, so they
  // have to go first.
  FDocument = FCurrItem = FNumbering = FStyles = nullptr;
  FResultList.Clear();
  TOPCContainer::OpenRead(AStream, AUseAlternateZip);
  // The list form of FindByType is used because the single form would throw its general message
  // for two documents and could not tell the cases apart here.
  Root()->FindByType(zeq::reltype::OfficeDocument, FResultList, true);
  if (FResultList.Count() == 0) throw zeq::Exception("Can not find document in OPC");
  if (FResultList.Count() > 1) throw zeq::Exception("More than one document in OPC");
  TOPCItem* doc = FResultList.GetItems(0);
  FResultList.Clear();
  // A relationship may name a part that is not in the archive. FDocument is set after this test,
  // so it stays null when the document is missing.
  if (!ItemExists(doc))
    zeq::RaiseBrokenPackage("main document " + zeq::ToUtf8(doc->Target()) + ": not in the package");
  FDocument = doc;
}

void TOPC_DOCX::OpenWrite(TZEQMemoryStream& AStream, bool AUseAlternateZip) {
  TOPCContainer::OpenWrite(AStream, AUseAlternateZip);
}

void TOPC_DOCX::Close() {
  TOPCContainer::Close();
  FDocument = nullptr;
  FNumbering = nullptr;
}

void TOPC_DOCX::ItemClose(TOPCItem* AItem) {
  // The state has to be looked at before the base class sets it to closed.
  if (AItem->State() == opcsWrite) FCurrItem = nullptr;
  TOPCContainer::ItemClose(AItem);
}

// The item is closed whether or not the stream could be opened, so that a failed part can be tried
// again. The returned stream belongs to the caller and does not depend on the item's state.
std::unique_ptr<TZEQStream> TOPC_DOCX::OpenAndClose(TOPCItem* AItem) {
  std::unique_ptr<TZEQStream> s;
  try {
    s = ItemOpenStream(AItem);
  } catch (...) {
    ItemClose(AItem);
    throw;
  }
  ItemClose(AItem);
  return s;
}

// A missing part is reported and gives null, so loading goes on without it. AItem must not be null
// and must be open, as ItemClose throws otherwise.
std::unique_ptr<TZEQStream> TOPC_DOCX::OpenOptional(TOPCItem* AItem) {
  if (ItemExists(AItem)) return OpenAndClose(AItem);
  Report("part " + zeq::ToUtf8(AItem->Target()) + " of relationship " + zeq::ToUtf8(AItem->Id()) +
         ": not in the package");
  ItemClose(AItem);
  return nullptr;
}

std::unique_ptr<TZEQStream> TOPC_DOCX::ReadPart(TOPCItem* AOwner, std::u16string_view AType, TOPCItem** ARemember) {
  TOPCItem* it = ItemOpenRead(AOwner, AType);
  // Stored even when null, so a pointer from an earlier read does not survive. It is also kept
  // when the part itself turns out to be missing.
  if (ARemember) *ARemember = it;
  if (!it) return nullptr;
  return OpenOptional(it);
}

// The main document is not optional: a missing part is the archive's error.
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadDocument() {
  TOPCItem* it = ItemOpenRead(Root(), zeq::reltype::OfficeDocument);
  FDocument = it;
  return it ? OpenAndClose(it) : nullptr;
}

// Like the other readers below that start from FDocument, this gives null when no document is
// open, because ItemOpenRead accepts a null owner.
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadStyles() { return ReadPart(FDocument, zeq::reltype::Styles, &FStyles); }
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadNumbering() {
  return ReadPart(FDocument, zeq::reltype::Numbering, &FNumbering);
}
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadSettings() { return ReadPart(FDocument, zeq::reltype::Settings, nullptr); }
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadTheme() { return ReadPart(FDocument, zeq::reltype::Theme, nullptr); }
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadFootnotes() { return ReadPart(FDocument, zeq::reltype::Footnotes, nullptr); }
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadEndnotes() { return ReadPart(FDocument, zeq::reltype::Endnotes, nullptr); }
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadComments() { return ReadPart(FDocument, zeq::reltype::Comments, nullptr); }
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadDocPropsCore() {
  return ReadPart(Root(), zeq::reltype::CoreProperties, nullptr);
}
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadDocPropsApp() {
  return ReadPart(Root(), zeq::reltype::ExtendedProperties, nullptr);
}

std::unique_ptr<TZEQStream> TOPC_DOCX::ReadById(std::u16string_view ArId, std::u16string_view AType) {
  // Cleared first because ItemOpenRead throws when the id has another type, which would otherwise
  // leave the previous item current.
  FCurrItem = nullptr;
  TOPCItem* it = ItemOpenRead(FDocument, AType, ArId);
  FCurrItem = it;
  if (!it) return nullptr;
  return OpenOptional(it);
}

std::unique_ptr<TZEQStream> TOPC_DOCX::ReadHeader(std::u16string_view ArId) { return ReadById(ArId, zeq::reltype::Header); }
std::unique_ptr<TZEQStream> TOPC_DOCX::ReadFooter(std::u16string_view ArId) { return ReadById(ArId, zeq::reltype::Footer); }

bool TOPC_DOCX::ReadDocImages() {
  // FResultList is shared by the image, header and footer searches, so each call replaces the
  // result of the one before; callers must use it before searching again.
  FResultList.Clear();
  return FDocument && FDocument->FindByType(zeq::reltype::Image, FResultList, false);
}

bool TOPC_DOCX::ReadHeaderFooterImages() {
  FResultList.Clear();
  if (!FDocument) return false;
  // Images are gathered by kind, all headers before all footers, not in the order of the
  // document's relationships. The list is not cleared between them, so the results add up.
  for (std::u16string_view type : {zeq::reltype::Header, zeq::reltype::Footer})
    for (int i = 0; i < FDocument->Count(); ++i) {
      TOPCItem* c = FDocument->GetItems(i);
      if (c->IsType(type)) c->FindByType(zeq::reltype::Image, FResultList, false);
    }
  return FResultList.Count() > 0;
}

bool TOPC_DOCX::ReadNumberingImages() {
  FResultList.Clear();
  // FNumbering is set by ReadNumbering, which must have run first; without it the answer is false.
  return FNumbering && FNumbering->FindByType(zeq::reltype::Image, FResultList, false);
}

bool TOPC_DOCX::FindHeaders() {
  FResultList.Clear();
  return FDocument && FDocument->FindByType(zeq::reltype::Header, FResultList, false);
}

bool TOPC_DOCX::FindFooters() {
  FResultList.Clear();
  return FDocument && FDocument->FindByType(zeq::reltype::Footer, FResultList, false);
}

bool TOPC_DOCX::ReadHyperlinks(std::vector<std::u16string>& AList) {
  if (FDocument) {
    // The hyperlinks come from the document's relationship part, so a failure in here is put down
    // to that part and not to the document.
    const zeq::TLoadPartScope named(zeq::ToUtf8(zeq::RelationshipPartName(FDocument->AbsoluteTarget())).c_str());
    for (int i = 0; i < FDocument->Count(); ++i) {
      TOPCItem* c = FDocument->GetItems(i);
      if (c->IsType(zeq::reltype::Hyperlink)) {
        // The line and its slot count against the load's budget.
        zeq::ChargeLoad(2 * sizeof(std::u16string) + zeq::TextHeapCost(c->Id().size() + 1 + c->Target().size()));
        // A line has the form "rId5;target". The target may hold semicolons itself, so a reader
        // should split at the first one.
        AList.push_back(c->Id() + u';' + c->Target());
      }
    }
  }
  // True as well when AList came in with entries and nothing was added.
  return !AList.empty();
}

std::unique_ptr<TZEQStream> TOPC_DOCX::ReadImage(std::u16string_view, std::u16string_view) { return nullptr; }
