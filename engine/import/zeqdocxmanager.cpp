/*
 * Loads the parts of a .docx package into parsed objects, serves the rest on request, and writes a
 * whole package again. LoadFromStream clears the old state, opens the package and parses styles,
 * numbering, settings, theme and properties; the main document, notes, comments, headers and
 * footers are parsed when their Read methods are called, so the package has to be open by then.
 * Pictures get a source that reads their bytes later through an archive origin they share.
 * WriteDocxAgain stands apart from the manager: it lists the parts while reading, then reopens the
 * same package object as the target and copies or resaves them one by one.
 */
#include "import/zeqdocxmanager.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/zeqcore.h"
#include "import/zeqreadlimits.h"
#include "model/zeqgraphics.h"
#include "package/zeqcompoundfile.h"
#include "xml/qmtzeqpxml.h"

namespace {

// An image part's bytes, read from the package when the picture asks for them.
class TPartPictureSource final : public TZEQPictureSource {
 public:
  // FFrom is capped at the part's size so that Size cannot wrap: a part of 5 bytes with a start of
  // 8 gives a size of 0. The shared origin stays alive as long as a picture needs it, even after
  // the manager has dropped its own pointer.
  TPartPictureSource(std::shared_ptr<zeq::ZipOrigin> AOrigin, std::u16string APart, const zeq::ZipEntryRecord& ASeen,
                     uint64_t AFrom)
      : FOrigin(std::move(AOrigin)), FPart(std::move(APart)), FSeen(ASeen), FFrom(std::min(AFrom, ASeen.Size)) {}

  uint64_t Size() const override { return FSeen.Size - FFrom; }
  bool Read(std::string& ABytes, std::string& AError) const override {
    try {
      FOrigin->Read(FPart, FSeen, FFrom, ABytes);
      return true;
    } catch (const zeq::Exception& e) {
      // No half-read bytes are left beside a false result. Only zeq::Exception becomes an error
      // text here; running out of memory passes through to the caller.
      ABytes.clear();
      AError = zeq::ErrorText(e);
      return false;
    }
  }
  std::unique_ptr<TZEQStream> Open(std::string& AError) const override {
    try {
      return FOrigin->Open(FPart, FSeen, FFrom);
    } catch (const zeq::Exception& e) {
      AError = zeq::ErrorText(e);
      return nullptr;
    }
  }

 private:
  std::shared_ptr<zeq::ZipOrigin> FOrigin;
  std::u16string FPart;
  zeq::ZipEntryRecord FSeen;  // the part's record at load
  uint64_t FFrom;             // bytes before the picture's data
};

}  // namespace

TDocxManager::TDocxManager() = default;
TDocxManager::~TDocxManager() = default;

void TDocxManager::LoadFromFile(const std::filesystem::path& AFileName) {
  TZEQFileStream stream(AFileName);
  LoadFromStream(stream);
}

// Optional, the part named in the load's budget while it is parsed.
template <class F>
bool TDocxManager::OptionalPart(const char* AWhat, F AParse) {
  const zeq::TLoadPartScope named(AWhat);
  return Optional(AWhat, AParse);
}

void TDocxManager::LoadFromStream(TZEQStream& AStream) {
  // Must come before the new package is opened: it closes the old one, and a part the new file
  // lacks would otherwise keep the old file's contents.
  Clear();
  FPackage.OpenRead(AStream);
  OptionalPart("styles", [&] {
    if (std::unique_ptr<TZEQStream> part = FPackage.ReadStyles()) {
      auto styles = std::make_unique<TDocxStyles>();
      styles->Errors()->SetOnError([this](TQmtPErrors& AErrors) { DoDocxError(AErrors); });
      styles->LoadFromStream(*part);
      // Handed over only after the parse has finished, so one that raises leaves FStyles null
      // rather than half filled. Numbering below does the same.
      FStyles = std::move(styles);
    }
  });
  OptionalPart("numbering", [&] {
    if (std::unique_ptr<TZEQStream> part = FPackage.ReadNumbering()) {
      auto numbering = std::make_unique<TDocxNumbering>();
      numbering->Errors()->SetOnError([this](TQmtPErrors& AErrors) { DoDocxError(AErrors); });
      numbering->LoadFromStream(*part);
      FNumbering = std::move(numbering);
    }
  });
  // ParseDom returns null for an absent part, so a null FSettings is a normal state that
  // TrackRevisions has to test for.
  OptionalPart("settings", [&] { FSettings = ParseDom(FPackage.ReadSettings()); });
  OptionalPart("theme", [&] { FTheme = ParseDom(FPackage.ReadTheme()); });
  OptionalPart("core properties", [&] { FDocPropsCore = ParseDom(FPackage.ReadDocPropsCore()); });
  OptionalPart("extended properties", [&] { FDocPropsApp = ParseDom(FPackage.ReadDocPropsApp()); });
  // Read outside OptionalPart, so a failure raised here ends the load.
  FPackage.ReadHyperlinks(FHyperlinks);
}

void TDocxManager::Skipped(std::string_view AWhat, const std::exception& AError) {
  if (OnSkipped) OnSkipped("Part " + std::string(AWhat) + " left out: " + zeq::ErrorText(AError));
}

std::unique_ptr<TDocxDocument> TDocxManager::ReadDocument(
    std::function<void(const TCT_BlockContent&)> AOnBlock,
    std::function<void(const TCT_Tbl&, const TCT_RowContent&)> AOnRow,
    std::function<void(const TCT_P&, const TEG_PContent&)> AOnContent) {
  std::unique_ptr<TZEQStream> part = FPackage.ReadDocument();
  // Unlike notes and headers, a package without its main part is an error and not a null result.
  if (!part) throw zeq::Exception("Document is missing");
  std::unique_ptr<TDocxDocument> doc = CreateDocxDocument();
  // The count of preset namespaces marks the border in the list: items below it come from
  // CreateDocxDocument, items from it on are taken as the part's own.
  const int preset = doc->Root()->FRootAttributes.Count();
  doc->LoadFromStream(*part, std::move(AOnBlock), std::move(AOnRow), std::move(AOnContent));
  // A namespace the part declares itself keeps the part's declaration only,
  // so a written root never holds an attribute twice.
  TStringQmtList& attrs = doc->Root()->FRootAttributes;
  // The name is what stands before the first equals sign, so two declarations of one prefix match
  // even when their URIs differ; an item without the sign is compared whole.
  auto nameOf = [](const std::u16string& AItem) { return std::u16string_view(AItem).substr(0, AItem.find(u'=')); };
  std::unordered_set<std::u16string_view> own;
  for (int i = preset; i < attrs.Count(); ++i) own.insert(nameOf(attrs.GetItems(i)));
  // Collected as copies because attrs is cleared before it is refilled. With the 9 presets and a
  // part that declares xmlns:w and one prefix of its own, 8 presets remain, followed by the part's
  // 2, which makes 10.
  std::vector<std::u16string> kept;
  for (int i = 0; i < attrs.Count(); ++i)
    if (i >= preset || !own.count(nameOf(attrs.GetItems(i)))) kept.push_back(attrs.GetItems(i));
  attrs.Clear();
  for (const std::u16string& a : kept) attrs.Add(a);
  return doc;
}

namespace {

// The namespace declarations a new Word part document starts with.
constexpr std::pair<std::u16string_view, std::u16string_view> kRootNamespaces[] = {
    {u"xmlns:ve", u"http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {u"xmlns:o", u"urn:schemas-microsoft-com:office:office"},
    {u"xmlns:r", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {u"xmlns:m", u"http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {u"xmlns:v", u"urn:schemas-microsoft-com:vml"},
    {u"xmlns:wp", u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {u"xmlns:w10", u"urn:schemas-microsoft-com:office:word"},
    {u"xmlns:w", u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {u"xmlns:wne", u"http://schemas.microsoft.com/office/word/2006/wordml"},
};

}  // namespace

std::unique_ptr<TDocxDocument> TDocxManager::CreateDocxDocument() {
  auto doc = std::make_unique<TDocxDocument>();
  // The handler holds this manager's pointer, so the manager must outlive any parsing done through
  // the returned document.
  doc->Errors()->SetOnError([this](TQmtPErrors& AErrors) { DoDocxError(AErrors); });
  TStringQmtList& attrs = doc->Root()->FRootAttributes;
  attrs.Clear();
  for (const auto& [name, uri] : kRootNamespaces) attrs.Add(std::u16string(name) + u"=\"" + std::u16string(uri) + u"\"");
  // Written as the root's own, in this order (a load replaces the count).
  doc->Root()->FRootAttributeCount = attrs.Count();
  return doc;
}

void TDocxManager::DoDocxError(TQmtPErrors& ASender) {
  // Without a list the error text is dropped; nothing is raised here.
  if (FErrorList) FErrorList->push_back(ASender.ErrorText());
}

// Starts from the common root, so the namespaces are declared, then marks it as a comments part
// and gives it an empty comments element.
std::unique_ptr<TDocxDocument> TDocxManager::CreateComments() {
  std::unique_ptr<TDocxDocument> doc = CreateDocxDocument();
  doc->Root()->FType = qmtZEQDOCX::strdtComments;
  doc->Root()->FComments = std::make_unique<TCT_Comments>(doc.get());
  return doc;
}

std::unique_ptr<TZEQMemoryStream> TDocxManager::XmlTextToStream(std::u16string_view AText) {
  TQmtSimpleDOM dom;
  dom.LoadFromString(AText);
  auto stream = std::make_unique<TZEQMemoryStream>();
  dom.SaveToStream(*stream);
  // Saving leaves the position behind the last byte; a caller reading from there would get
  // nothing.
  stream->Seek(0);
  return stream;
}

void TDocxManager::CommitSaveToStream() {
  if (FPackage.State() != opcsClosed) FPackage.Close();
}

void TDocxManager::Clear() {
  FStyles.reset();
  FNumbering.reset();
  FSettings.reset();
  FTheme.reset();
  FDocPropsCore.reset();
  FDocPropsApp.reset();
  FHyperlinks.clear();
  // The header and footer budget is counted per load, so it starts again with each file.
  FHdrFtrBytes = 0;
  // The next picture takes its origin from the archive then open. Pictures already made hold their
  // own share of the old one.
  FOrigin.reset();
  if (FPackage.State() != opcsClosed) FPackage.Close();
}

// Returns null for an external target, a part the archive lacks, a package that is no ZIP archive,
// or data no picture type fits.
std::unique_ptr<TZEQPicture> TDocxManager::PictureOfPart(const TOPCItem& ARel, TZEQPictures& AStore) {
  auto* zip = dynamic_cast<TZRBZipArchiveIntfRtl*>(FPackage.Zip());
  const std::u16string& part = ARel.AbsoluteTarget();
  // Relies on a default ZipEntryRecord having a negative Index: the return below is then the guard
  // that keeps a null zip from being used by ReadHead and Origin.
  const zeq::ZipEntryRecord seen = zip && !ARel.IsExternal() ? zip->Record(part) : zeq::ZipEntryRecord{};
  if (seen.Index < 0) return nullptr;
  // The extension is tried first, with its dot: word/media/image1.png gives .png. Only without an
  // extension, or with one that yields no picture, are the first 8 bytes read to decide.
  const size_t dot = part.rfind(u'.');
  std::unique_ptr<TZEQPicture> picture =
      dot == std::u16string::npos ? nullptr : AStore.NewPictureForExt(std::u16string_view(part).substr(dot));
  uint64_t from = 0;
  if (!picture) {
    const std::string head = zip->ReadHead(seen.Index, 8);
    picture = AStore.NewPictureForData(head);
    // Data behind a length header is a bitmap file.
    if (!picture && TZEQPictures::HasLengthHeader(head, seen.Size)) {
      picture = std::make_unique<TZEQPictureBMP>(&AStore);
      picture->SetOrigType(aptBMP);
      // The picture's data begins behind the 8-byte header, so a part of 1000 bytes gives a
      // picture of 992.
      from = 8;
    }
  }
  if (!picture) return nullptr;
  if (!FOrigin) FOrigin = zip->Origin();
  picture->SetSource(std::make_shared<TPartPictureSource>(FOrigin, part, seen, from));
  return picture;
}

std::unique_ptr<TDocxDocument> TDocxManager::ReadFootnotes() {
  std::unique_ptr<TDocxDocument> doc;
  // The result is assigned inside the callback once the parse is done, so an absent part or a
  // failed parse leaves it null. Endnotes and comments work the same way.
  Optional("footnotes", [&] { doc = ParseDocument(FPackage.ReadFootnotes()); });
  return doc;
}

std::unique_ptr<TDocxDocument> TDocxManager::ReadEndnotes() {
  std::unique_ptr<TDocxDocument> doc;
  Optional("endnotes", [&] { doc = ParseDocument(FPackage.ReadEndnotes()); });
  return doc;
}

std::unique_ptr<TDocxDocument> TDocxManager::ReadComments() {
  std::unique_ptr<TDocxDocument> doc;
  Optional("comments", [&] { doc = ParseDocument(FPackage.ReadComments()); });
  return doc;
}

std::unique_ptr<TDocxDocument> TDocxManager::ReadHeader(std::u16string_view ARId) { return ReadHdrFtr(true, ARId); }

std::unique_ptr<TDocxDocument> TDocxManager::ReadFooter(std::u16string_view ARId) { return ReadHdrFtr(false, ARId); }

std::unique_ptr<TDocxDocument> TDocxManager::ReadHdrFtr(bool AHeader, std::u16string_view ARId) {
  std::unique_ptr<TDocxDocument> doc;
  if (!HdrFtrBudgetLeft()) return doc;
  const char* what = AHeader ? "header" : "footer";
  Optional(what, [&] {
    std::unique_ptr<TZEQStream> part = AHeader ? FPackage.ReadHeader(ARId) : FPackage.ReadFooter(ARId);
    if (!part) return;
    // Sections that switch between large parts again and again stop being
    // followed here.
    if (part->Size() > zeq::Limits::MaxPartSize - FHdrFtrBytes) {
      // Sets the counter to its limit so that later non-empty parts are refused too, even small
      // ones. With a limit of 100 and 90 used, a part of 20 is refused and the counter becomes
      // 100. The counter never exceeds the limit, so the subtraction above cannot wrap.
      FHdrFtrBytes = zeq::Limits::MaxPartSize;
      throw zeq::Exception("Header and footer parts are too large");
    }
    // Counted before the parse, so a part that fails to parse uses budget as well, and one read
    // for several sections counts each time.
    FHdrFtrBytes += part->Size();
    doc = ParseDocument(std::move(part));
  });
  return doc;
}

// The element alone turns tracking on, as does w:val of true, 1 or on; any other value, such as 0
// or false, and a missing element or settings part mean off.
bool TDocxManager::TrackRevisions() const {
  if (!FSettings) return false;
  TQmtDOMNode* node = FSettings->Root()->Find(u"w:settings/w:trackRevisions");
  if (!node) return false;
  const std::u16string val = node->Attributes().FindValue(u"w:val");
  return val.empty() || val == u"true" || val == u"1" || val == u"on";
}

// Owns the stream and frees it on return, after the load has finished with it. Unlike
// CreateDocxDocument it sets no error handler and adds no preset namespaces.
std::unique_ptr<TDocxDocument> TDocxManager::ParseDocument(std::unique_ptr<TZEQStream> APart) {
  if (!APart) return nullptr;
  auto doc = std::make_unique<TDocxDocument>();
  doc->LoadFromStream(*APart);
  return doc;
}

std::unique_ptr<TQmtSimpleDOM> TDocxManager::ParseDom(std::unique_ptr<TZEQStream> APart) {
  if (!APart) return nullptr;
  auto dom = std::make_unique<TQmtSimpleDOM>();
  dom->LoadFromStream(*APart);
  return dom;
}

namespace {

// One part of the package being written again: its first item (the others
// of the same part share its entry), its record and content type at read.
struct TResavePart {
  // Used after the package has been closed and reopened for writing, so the item has to survive
  // both.
  TOPCItem* Item;
  zeq::ZipEntryRecord Seen;
  TWordPartKind Kind;
};

// Bytes of an entry copied per step.
constexpr size_t kCopyStep = 256 * 1024;

}  // namespace

// AIn has to stay readable until the end, because the parts' bytes are fetched while the target is
// being written.
void WriteDocxAgain(TZEQStream& AIn, TZEQByteSink& AOut, const TSavedPartEvent& AOnSaved, const TReadLimits& ALimits) {
  zeq::TLoadBudget budget;
  // The reader's leniency serves reading, never a save: a part whose XML is
  // not well-formed would be saved as what the reader took of it.
  const TQmtWellFormedScope wellFormed;
  ReadWithinBudget(budget, ALimits, [&] {
    TOPC_DOCX opc;
    opc.SetWholeGraph(true);
    opc.OpenRead(AIn);
    auto* zip = dynamic_cast<TZRBZipArchiveIntfRtl*>(opc.Zip());
    if (!zip) throw zeq::Exception("Package is not a ZIP archive");
    // Every part is read again from the archive's origin as it is written,
    // so none of them is held whole.
    std::shared_ptr<zeq::ZipOrigin> origin = zip->Origin();
    TOPCItemList list;
    opc.CollectUnchecked(list);
    std::vector<TResavePart> parts;
    std::unordered_set<std::u16string> seen;
    for (TOPCItem* it : list) {
      const std::u16string& name = it->AbsoluteTarget();
      // Several relationships can lead to one part, and only the first makes an entry. Names are
      // compared folded, so spellings that fold alike count as the same part. External targets
      // have no bytes to copy.
      if (it->IsExternal() || name.empty() || !seen.insert(zeq::FoldEntryName(name)).second) continue;
      // A relationship to a part the archive lacks stays as it was read.
      if (!opc.ItemExists(it)) continue;
      // Overrides are keyed with a leading slash, which the target lacks: word/document.xml is
      // looked up as /word/document.xml. A part without an override passes an empty content type
      // on.
      const int override = opc.ContentTypes().FindOverride(u"/" + name);
      const std::u16string_view content =
          override < 0 ? std::u16string_view() : std::u16string_view(opc.ContentTypes().GetItems(override)->ContentType());
      // The record and kind are taken now, while the source's archive and content types are still
      // open; opc becomes the target right after this loop.
      parts.push_back({it, zip->Record(name), WordPartKindOf(content)});
    }
    opc.Close();
    opc.OpenWrite(AOut);
    for (const TResavePart& p : parts) {
      TOPCItem* it = p.Item;
      const std::u16string& name = it->AbsoluteTarget();
      const std::string label = zeq::ToUtf8(name);
      TOPCItem* written = opc.ItemCreate(it->Parent(), it->Type_(), it->Target());
      TZRBZipArchiveIntf& entry = *opc.Zip();
      std::string saved;  // the saved bytes, for AOnSaved only
      try {
        const zeq::TLoadPartScope named(label.c_str());
        // All bytes of a part pass through here, so the copy for AOnSaved matches what the entry
        // received. Parts of kind None, such as images, are not gathered in memory.
        auto write = [&](std::string_view ABytes) {
          entry.WriteEntry(ABytes);
          if (AOnSaved && p.Kind != TWordPartKind::None) saved += ABytes;
        };
        opc.ItemBeginEntry(written);
        bool done = false;
        if (p.Kind == TWordPartKind::None) {
          std::unique_ptr<TZEQStream> part = origin->Open(name, p.Seen, 0);
          // Copied unchanged in steps: a part of 600 KiB takes 256, 256 and 88, and the read that
          // returns 0 ends the loop.
          std::string step(kCopyStep, '\0');
          while (const size_t n = part->Read(step.data(), step.size())) write(std::string_view(step.data(), n));
          done = true;
        } else if (p.Kind == TWordPartKind::Document) {
          std::unique_ptr<TZEQStream> part = origin->Open(name, p.Seen, 0);
          done = ResaveWordPartStreamed(*part, write);
        }
        if (!done) {
          // Styles and numbering are read whole, and so a block-level part
          // whose streamed save does not give its bytes.
          entry.AbandonEntry();
          // A streamed attempt may already have passed bytes on. The entry is abandoned and the
          // copy emptied together, or the part would hold that output twice.
          saved.clear();
          std::string bytes;
          origin->Read(name, p.Seen, 0, bytes);
          opc.ItemBeginEntry(written);
          write(ResaveWordPart(p.Kind, std::move(bytes)));
        }
        entry.EndEntry();
      } catch (const zeq::ELoadBudget&) {
        // This handler and the next two must stand before the one for std::exception, which would
        // replace these errors with a plain zeq::Exception and lose their type.
        throw;
      } catch (const zeq::EStorageError&) {
        throw;  // the target's, not the part's
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception& e) {
        // Names the failing part, as in: part word/styles.xml: followed by the reason.
        throw zeq::Exception("part " + label + ": " + zeq::ErrorText(e));
      }
      // Reached only when the entry has been ended without an error, so a listener never sees a
      // part that failed.
      if (AOnSaved && p.Kind != TWordPartKind::None) AOnSaved(*it, p.Kind, saved);
    }
    opc.Close();
  }, "package");
}

std::string WriteDocxAgain(TZEQStream& AIn, const TSavedPartEvent& AOnSaved) {
  try {
    TZEQStringSink out;
    WriteDocxAgain(AIn, out, AOnSaved);
    return std::move(out.Bytes());
  } catch (const std::bad_alloc&) {
    // Has to raise, since no value is returned after it.
    RaiseOutOfMemory("package");
  }
}
