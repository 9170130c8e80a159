// OPC package (relationship graph, content types) and the Word package on top of it.
//
// The relationship graph is read breadth first, each distinct part's
// relationships once, below the first item that reaches it, so the items
// stay linear in the relationship parts; every later item that reaches the
// same part shows the first one's children as its own (SharedFrom), so a
// part reached through several relationships resolves its relationships
// alike through each; an item whose part is on its own path (a cycle) has
// no children. Shared children can lead a walk round a cycle of parts: a
// walk over the whole tree skips the children of an item that shares them. A damaged relationship part below the main parts is
// reported and left out. A Strict package's relationship types match their
// transitional ones (zeq::SameRelationshipType). Read within a document
// load, the relationship items and content types count against its budget
// (zeq::TLoadBudget) as they are made, each relationship type is kept once.
//
// Writing: OpenWrite starts a new archive in a memory stream and keeps the
// relationship tree and content types (those of a package read before, or
// new ones); ItemCreate / ItemCreateExternal add relationships, ItemWrite or
// ItemCreateStream / ItemCloseStream write a part's entry; Close writes
// "[Content_Types].xml" and the relationship part of every item with
// children of its own (or whose relationship part was read), then the
// archive's directory. OpenWrite into a sink streams the package into it. To write a read package
// again, SaveUnchecked keeps the bytes of the parts no consumer took
// (Data, Content) before the archive is replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/zeqstream.h"
#include "package/zeqreadwritezip5.h"

class TQMTDocOPC;
class TOPCContainer;
class TOPCItem;

enum TOPCState { opcsClosed, opcsRead, opcsWrite };
enum TOPCTargetMode { otmExternal, otmInternal };

namespace zeq {

// Relationship type URIs of ECMA-376 the Word package looks for.
namespace reltype {
inline constexpr std::u16string_view OfficeDocument =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::u16string_view Styles =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::u16string_view Numbering =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
inline constexpr std::u16string_view Settings =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr std::u16string_view Theme =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr std::u16string_view Footnotes =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
inline constexpr std::u16string_view Endnotes =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";
inline constexpr std::u16string_view Comments =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr std::u16string_view Header =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr std::u16string_view Footer =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr std::u16string_view Image =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::u16string_view Hyperlink =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr std::u16string_view ExtendedProperties =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr std::u16string_view CoreProperties =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
}  // namespace reltype

// Strict (ISO/IEC 29500 Strict) packages name the officeDocument types under
// this prefix, with the same last segment as the transitional type
// ("extendedProperties" for "extended-properties"); the package types
// (core properties) are the same in both.
inline constexpr std::u16string_view TransitionalRelationshipPrefix =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::u16string_view StrictRelationshipPrefix = u"http://purl.oclc.org/ooxml/officeDocument/relationships/";
// AType (as written in a relationship part) is AKnown, one of the types above,
// or its Strict counterpart.
bool SameRelationshipType(std::u16string_view AType, std::u16string_view AKnown);

inline constexpr std::u16string_view PackageRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/package/2006/relationships";

// Part name (inside the archive, no leading "/") that `ATarget` names when
// written in a relationship part of `ASourcePart` ("" for the package root).
// An absolute target starts at the package root, a relative one at the source
// part's folder; "." and ".." fold, and ".." never climbs above the root.
// Empty when the target names no part (empty, or ends in a folder).
std::u16string ResolvePartName(std::u16string_view ASourcePart, std::u16string_view ATarget);

// Name of the relationship part of a part ("" for the package root).
std::u16string RelationshipPartName(std::u16string_view APartName);

// Caps of the relationship graph.
struct OPCLimits {
  uint32_t FMaxItems;  // relationship items of one package (of its distinct parts); more is a broken package
  uint32_t FMaxDepth;  // relationship parts are not followed deeper than this
  static OPCLimits Defaults();
};

}  // namespace zeq

// Non-owning list of items (result of the lookups); the items belong to the tree.
class TOPCItemList {
 public:
  int Count() const { return int(FItems.size()); }
  TOPCItem* GetItems(int AIndex) const { return FItems.at(size_t(AIndex)); }
  void Add(TOPCItem* AItem) { FItems.push_back(AItem); }
  void Clear() { FItems.clear(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<TOPCItem*> FItems;
};

// One relationship (one target, a part or an external address); the root
// item stands for the package itself.
class TOPCItem {
 public:
  TOPCItem(TOPCContainer* AOwner, TOPCItem* AParent);
  ~TOPCItem();
  TOPCItem(const TOPCItem&) = delete;
  TOPCItem& operator=(const TOPCItem&) = delete;

  void Clear();
  // The target as written: path, "/" and name.
  std::u16string Target() const;
  void SetTarget(std::u16string_view AValue);
  const std::u16string& Id() const { return FId; }
  bool IsRoot() const;
  // The first item of the same part, whose children this one shows (their
  // Parent is that item); nil when the item has children of its own.
  TOPCItem* SharedFrom() const { return FSharedFrom; }
  bool IsExternal() const { return FTargetMode == otmExternal; }
  // The relationship is of that type, transitional or Strict (see zeq::SameRelationshipType).
  bool IsType(std::u16string_view ATypeName) const { return zeq::SameRelationshipType(*FType, ATypeName); }

  int Count() const { return int(Kids().FChilds.size()); }
  TOPCItem* GetItems(int AIndex) const { return Kids().FChilds.at(size_t(AIndex)).get(); }
  // Child with that relationship id (ignoring case); nil when none.
  TOPCItem* Find(std::u16string_view AId) const;
  std::u16string FindTarget(std::u16string_view AId) const;
  // The first child whose target as written is ATarget: an internal one
  // (targets compared as entry names, zeq::FoldEntryName), else an external
  // one of exactly that text; nil when none. An index built at the first
  // call and kept with the children makes each call constant time.
  TOPCItem* FindByTarget(std::u16string_view ATarget) const;
  bool FindByType(std::u16string_view ATypeName, TOPCItemList& AList, bool AClearList) const;
  // The only child of that type; nil when none; raises when there are several.
  TOPCItem* FindByType(std::u16string_view ATypeName) const;

  // Part name inside the archive; empty for the root, an external target or
  // a target that names no part.
  const std::u16string& AbsoluteTarget() const { return FAbsoluteTarget; }
  std::u16string AbsolutePath() const;

  void Checkout() { FCheckedOut = true; }
  void CheckoutAll();
  void Close() { FState = opcsClosed; }

  // Writing: the child with that target, else a new one (id "rId" and the
  // child count plus one, the next free number when that id is taken), in
  // state opcsWrite; AddNewExternal always adds an external one.
  TOPCItem* AddNew(std::u16string_view AType, std::u16string_view ATarget);
  TOPCItem* AddNewExternal(std::u16string_view AType, std::u16string_view ATarget);
  // The part's bytes kept for writing the package again (nil when none) and
  // the content type of its override (empty when none).
  TZEQMemoryStream* Data() const { return FData.get(); }
  // Hands the kept bytes over (once written they need not stay).
  std::unique_ptr<TZEQMemoryStream> TakeData() { return std::move(FData); }
  const std::u16string& Content() const { return FContent; }

  TOPCContainer* Owner() const { return FOwner; }
  TOPCItem* Parent() const { return FParent; }
  int Index() const { return FIndex; }
  TOPCState State() const { return FState; }
  const std::u16string& Path() const { return FPath; }
  const std::u16string& Name() const { return FName; }
  const std::u16string& Type_() const { return *FType; }
  TOPCTargetMode TargetMode() const { return FTargetMode; }
  const std::u16string& Text() const { return FText; }
  bool CheckedOut() const { return FCheckedOut; }

 private:
  friend class TOPCContainer;
  TOPCItem* AddChild(std::u16string AId, std::unique_ptr<TOPCItem> AChild);
  // The item holding the children this one shows.
  const TOPCItem& Kids() const { return FSharedFrom ? *FSharedFrom : *this; }
  TOPCItem* NewWriteChild(std::u16string_view AType, std::u16string_view ATarget, TOPCTargetMode AMode);
  // The first child of that target and mode through the index (built here when missing).
  TOPCItem* FindIndexed(std::u16string_view ATarget, TOPCTargetMode AMode) const;
  static std::u16string TargetKey(std::u16string_view ATarget, TOPCTargetMode AMode);

  TOPCContainer* FOwner;  // not owned; outlives the item
  TOPCItem* FParent;      // not owned; nil for the root
  int FIndex;
  std::vector<std::unique_ptr<TOPCItem>> FChilds;
  std::unordered_map<std::u16string, size_t> FChildIndex;  // folded id -> first child with it
  // TargetKey -> first child with it; built by the first FindByTarget.
  mutable std::unordered_map<std::u16string, size_t> FTargetIndex;
  mutable bool FTargetIndexed = false;
  bool FHasRelationshipPart = false;  // its relationship part was read (written again even when empty)
  std::u16string FId;
  TOPCState FState = opcsClosed;
  std::u16string FPath;
  std::u16string FName;
  // Interned by the owner (its type list): a package has few types.
  const std::u16string* FType;
  TOPCTargetMode FTargetMode = otmInternal;
  std::u16string FText;
  bool FCheckedOut = false;
  std::u16string FAbsoluteTarget;
  TOPCItem* FSharedFrom = nullptr;  // not owned; an earlier item of the tree, never one that shares
  std::unique_ptr<TZEQMemoryStream> FData;
  std::u16string FContent;
};

class TOPC_ContentType {
 public:
  explicit TOPC_ContentType(std::u16string AContentType) : FContentType(std::move(AContentType)) {}
  virtual ~TOPC_ContentType() = default;
  const std::u16string& ContentType() const { return FContentType; }

 private:
  std::u16string FContentType;
};

class TOPC_ContentTypeDefault : public TOPC_ContentType {
 public:
  TOPC_ContentTypeDefault(std::u16string AExtension, std::u16string AContentType)
      : TOPC_ContentType(std::move(AContentType)), FExtension(std::move(AExtension)) {}
  const std::u16string& Extension() const { return FExtension; }

 private:
  std::u16string FExtension;
};

class TOPC_ContentTypeOverride : public TOPC_ContentType {
 public:
  TOPC_ContentTypeOverride(std::u16string APartName, std::u16string AContentType)
      : TOPC_ContentType(std::move(AContentType)), FPartName(std::move(APartName)) {}
  const std::u16string& PartName() const { return FPartName; }

 private:
  std::u16string FPartName;
};

// The package's content types in insertion order, defaults and overrides mixed.
class TOPC_ContentTypes {
 public:
  void Clear();
  void AddDefault(std::u16string_view AExtension, std::u16string_view AContentType);
  void AddOverride(std::u16string_view APartName, std::u16string_view AContentType);
  // Index in the whole list of the entry with exactly that extension / part name; -1.
  int FindDefault(std::u16string_view AExtension) const;
  int FindOverride(std::u16string_view APartName) const;
  int Count() const { return int(FItems.size()); }
  const TOPC_ContentType* GetItems(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
  void SetDefaultDOCX();

 private:
  std::vector<std::unique_ptr<TOPC_ContentType>> FItems;
  std::unordered_map<std::u16string, int> FDefaults;
  std::unordered_map<std::u16string, int> FOverrides;
};

// A package: the archive, its content types and the whole relationship
// graph, read or written.
class TOPCContainer {
 public:
  TOPCContainer();
  TOPCContainer(const zeq::ZipLimits& AZipLimits, const zeq::OPCLimits& AOPCLimits);
  virtual ~TOPCContainer();
  TOPCContainer(const TOPCContainer&) = delete;
  TOPCContainer& operator=(const TOPCContainer&) = delete;

  // Frees every item below the root and empties the content types; the state stays.
  void Clear();
  // AUseAlternateZip is accepted for compatibility; the libzip archive serves both.
  virtual void OpenRead(TZEQStream& AStream, bool AUseAlternateZip = true);
  TOPCItem* ItemOpenRead(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view AId);
  TOPCItem* ItemOpenRead(TOPCItem* AOwner, std::u16string_view AType);
  // The item's part; an external item is never opened (raises).
  std::unique_ptr<TZEQStream> ItemOpenStream(TOPCItem* AItem);
  std::unique_ptr<TZEQMemoryStream> ItemReadStream(TOPCItem* AItem);
  std::string ItemReadBytes(TOPCItem* AItem);
  // Whether the archive holds the item's part (never true for an external item).
  bool ItemExists(const TOPCItem* AItem) const;
  virtual void ItemClose(TOPCItem* AItem);
  // "[Content_Types].xml"; nil when the archive has none.
  std::unique_ptr<TZEQStream> ReadContentType();
  // Ends reading; after writing, first writes the content types, the
  // relationship parts and the archive's directory. The state is closed
  // afterwards whatever happens.
  virtual void Close();

  // Writing. A new archive written into AStream (the caller's; it outlives
  // the writing); raises "OPC is allready open" unless closed.
  virtual void OpenWrite(TZEQMemoryStream& AStream, bool AUseAlternateZip = true);
  // The same into a sink (the caller's; it outlives the writing).
  void OpenWrite(TZEQByteSink& ASink);
  // A child of AOwner through AddNew, in state opcsWrite; with a content
  // type, an override for its part.
  TOPCItem* ItemCreate(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget,
                       std::u16string_view AContentType = {});
  TOPCItem* ItemCreateExternal(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget);
  // The item's archive entry: a stream to fill and hand back, or the
  // source's bytes. Raise "OPC Item is not opened for writing." unless the
  // item is in state opcsWrite.
  std::unique_ptr<TZEQMemoryStream> ItemCreateStream(TOPCItem* AItem);
  void ItemWrite(TOPCItem* AItem, TZEQStream& ASource);
  void ItemCloseStream(std::unique_ptr<TZEQMemoryStream> AStream);
  // The item's archive entry written in pieces: begun here (the same checks),
  // then Zip()'s WriteEntry ... EndEntry.
  void ItemBeginEntry(TOPCItem* AItem);
  // Depth first, each item before its children: every item from the root
  // down that is not checked out and has a name.
  void CollectUnchecked(TOPCItemList& AList) const;
  // SaveItemData of the internal items CollectUnchecked gives, each part
  // once (a later item of an already kept part keeps nothing).
  using TKeepBytes = std::function<bool(std::u16string_view AContentType)>;
  void SaveUnchecked(const TKeepBytes& AKeepBytes = {});
  // The item's part bytes into its Data and its override's content type
  // into its Content; any failure leaves Data nil. With AKeepBytes, a part
  // whose content type it refuses keeps its Content only (for a part read
  // again from the archive's origin as it is written).
  void SaveItemData(TOPCItem* AItem, const TKeepBytes& AKeepBytes = {});

  // Read the whole relationship graph (set before OpenRead; for writing a
  // package again): the relationship parts of the parts no reader looks
  // into are read too (pictures, fonts, embedded objects, custom XML, the
  // glossary), and a relationship part that does not read or lies deeper
  // than the cap raises, naming it, where a load leaves it out; the
  // package's own relationships and content types are named as well.
  void SetWholeGraph(bool AValue) { FWholeGraph = AValue; }
  bool WholeGraph() const { return FWholeGraph; }

  TOPCState State() const { return FState; }
  bool AutoCheckout() const { return FAutoCheckout; }
  void SetAutoCheckout(bool AValue) { FAutoCheckout = AValue; }
  TOPCItem* Root() const { return FRoot.get(); }
  const std::u16string& Xmlns() const { return FXmlns; }
  void SetXmlns(std::u16string AValue) { FXmlns = std::move(AValue); }
  TOPC_ContentTypes& ContentTypes() { return FContentTypes; }
  const TOPC_ContentTypes& ContentTypes() const { return FContentTypes; }
  // The archive of the open package; nil before OpenRead.
  TZRBZipArchiveIntf* Zip() const { return FZIP.get(); }

  // Problems that did not stop the reading (cut relationship chains, missing
  // optional parts), in order; emptied by each OpenRead.
  const std::vector<std::string>& Reports() const { return FReports; }
  std::function<void(const std::string&)> OnReport;

 protected:
  void Report(std::string AText);
  // Raises "OPC is allready open" unless the container is closed.
  void CheckClosed() const;

 private:
  friend class TOPCItem;
  void ReadContentTypes();
  void LoadRelationships();
  void WriteContentTypes();
  void WriteRelationships();
  // A new archive opened for writing by AOpen; raises unless closed.
  void StartWriting(const std::function<void(TZRBZipArchiveIntfRtl&)>& AOpen);
  // AItem names a part and is open for writing; the part's folder and name.
  std::pair<std::u16string, std::u16string> WritePart(const TOPCItem* AItem) const;

  // The one copy of each relationship type its items have.
  const std::u16string* InternType(std::u16string_view AType);

  TOPCState FState = opcsClosed;
  std::unique_ptr<TZRBZipArchiveIntf> FZIP;
  bool FAutoCheckout = false;
  bool FWholeGraph = false;
  std::unordered_set<std::u16string> FTypes;  // before FRoot: its items point into it
  std::unique_ptr<TOPCItem> FRoot;
  std::u16string FXmlns;
  TOPC_ContentTypes FContentTypes;
  zeq::ZipLimits FZipLimits;
  zeq::OPCLimits FOPCLimits;
  uint32_t FItemCount = 0;
  std::vector<std::string> FReports;
};

// The package as the Word reader sees it: exactly one main document, and
// streams of the document's standard parts. A missing optional part gives nil
// and a report; only a missing main document makes the package broken.
class TOPC_DOCX : public TOPCContainer {
 public:
  TOPC_DOCX();
  TOPC_DOCX(const zeq::ZipLimits& AZipLimits, const zeq::OPCLimits& AOPCLimits);
  ~TOPC_DOCX() override;

  void OpenRead(TZEQStream& AStream, bool AUseAlternateZip = true) override;
  using TOPCContainer::OpenWrite;
  void OpenWrite(TZEQMemoryStream& AStream, bool AUseAlternateZip = true) override;
  void Close() override;
  void ItemClose(TOPCItem* AItem) override;

  std::unique_ptr<TZEQStream> ReadDocument();
  std::unique_ptr<TZEQStream> ReadStyles();
  std::unique_ptr<TZEQStream> ReadNumbering();
  std::unique_ptr<TZEQStream> ReadSettings();
  std::unique_ptr<TZEQStream> ReadTheme();
  std::unique_ptr<TZEQStream> ReadFootnotes();
  std::unique_ptr<TZEQStream> ReadEndnotes();
  std::unique_ptr<TZEQStream> ReadComments();
  std::unique_ptr<TZEQStream> ReadDocPropsCore();
  std::unique_ptr<TZEQStream> ReadDocPropsApp();
  std::unique_ptr<TZEQStream> ReadHeader(std::u16string_view ArId);
  std::unique_ptr<TZEQStream> ReadFooter(std::u16string_view ArId);

  bool ReadDocImages();
  bool ReadHeaderFooterImages();
  bool ReadNumberingImages();
  bool FindHeaders();
  bool FindFooters();
  // Appends "id;target" per hyperlink relationship of the main document.
  bool ReadHyperlinks(std::vector<std::u16string>& AList);
  // Reads no image: always nil.
  std::unique_ptr<TZEQStream> ReadImage(std::u16string_view ArId, std::u16string_view AName);

  TOPCItem* Document() const { return FDocument; }
  TOPCItem* CurrItem() const { return FCurrItem; }
  const TOPCItemList& ResultList() const { return FResultList; }

 private:
  // Stream of the single child of that type, nil when absent or missing.
  std::unique_ptr<TZEQStream> ReadPart(TOPCItem* AOwner, std::u16string_view AType, TOPCItem** ARemember);
  std::unique_ptr<TZEQStream> ReadById(std::u16string_view ArId, std::u16string_view AType);
  // The item's stream; the item is closed again either way.
  std::unique_ptr<TZEQStream> OpenAndClose(TOPCItem* AItem);
  // As OpenAndClose; a part missing from the archive gives nil and a report.
  std::unique_ptr<TZEQStream> OpenOptional(TOPCItem* AItem);

  TOPCItemList FResultList;
  TOPCItem* FDocument = nullptr;   // in the relationship tree; valid until Close
  TOPCItem* FCurrItem = nullptr;   // header or footer last asked for; in the tree
  TOPCItem* FNumbering = nullptr;  // in the tree
  TOPCItem* FStyles = nullptr;     // in the tree
};
