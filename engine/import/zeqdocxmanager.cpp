#include "import/zeqdocxmanager.h"

#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/zeqcore.h"
#include "import/zeqreadlimits.h"
#include "model/zeqgraphics.h"

namespace {

// An image part's bytes, read from the package when the picture asks for them.
class TPartPictureSource final : public TZEQPictureSource {
 public:
  TPartPictureSource(std::shared_ptr<zeq::ZipOrigin> AOrigin, std::u16string APart, const zeq::ZipEntryRecord& ASeen,
                     uint64_t AFrom)
      : FOrigin(std::move(AOrigin)), FPart(std::move(APart)), FSeen(ASeen), FFrom(std::min(AFrom, ASeen.Size)) {}

  uint64_t Size() const override { return FSeen.Size - FFrom; }
  bool Read(std::string& ABytes, std::string& AError) const override {
    try {
      FOrigin->Read(FPart, FSeen, FFrom, ABytes);
      return true;
    } catch (const zeq::Exception& e) {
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
  Clear();
  FPackage.OpenRead(AStream);
  OptionalPart("styles", [&] {
    if (std::unique_ptr<TZEQStream> part = FPackage.ReadStyles()) {
      auto styles = std::make_unique<TDocxStyles>();
      styles->Errors()->SetOnError([this](TQmtPErrors& AErrors) { DoDocxError(AErrors); });
      styles->LoadFromStream(*part);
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
  OptionalPart("settings", [&] { FSettings = ParseDom(FPackage.ReadSettings()); });
  OptionalPart("theme", [&] { FTheme = ParseDom(FPackage.ReadTheme()); });
  OptionalPart("core properties", [&] { FDocPropsCore = ParseDom(FPackage.ReadDocPropsCore()); });
  OptionalPart("extended properties", [&] { FDocPropsApp = ParseDom(FPackage.ReadDocPropsApp()); });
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
  if (!part) throw zeq::Exception("Document is missing");
  std::unique_ptr<TDocxDocument> doc = CreateDocxDocument();
  const int preset = doc->Root()->FRootAttributes.Count();
  doc->LoadFromStream(*part, std::move(AOnBlock), std::move(AOnRow), std::move(AOnContent));
  // A namespace the part declares itself keeps the part's declaration only,
  // so a written root never holds an attribute twice.
  TStringQmtList& attrs = doc->Root()->FRootAttributes;
  auto nameOf = [](const std::u16string& AItem) { return std::u16string_view(AItem).substr(0, AItem.find(u'=')); };
  std::unordered_set<std::u16string_view> own;
  for (int i = preset; i < attrs.Count(); ++i) own.insert(nameOf(attrs.GetItems(i)));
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
  doc->Errors()->SetOnError([this](TQmtPErrors& AErrors) { DoDocxError(AErrors); });
  TStringQmtList& attrs = doc->Root()->FRootAttributes;
  attrs.Clear();
  for (const auto& [name, uri] : kRootNamespaces) attrs.Add(std::u16string(name) + u"=\"" + std::u16string(uri) + u"\"");
  return doc;
}

void TDocxManager::DoDocxError(TQmtPErrors& ASender) {
  if (FErrorList) FErrorList->push_back(ASender.ErrorText());
}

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
  FHdrFtrBytes = 0;
  FOrigin.reset();
  if (FPackage.State() != opcsClosed) FPackage.Close();
}

std::unique_ptr<TZEQPicture> TDocxManager::PictureOfPart(const TOPCItem& ARel, TZEQPictures& AStore) {
  auto* zip = dynamic_cast<TZRBZipArchiveIntfRtl*>(FPackage.Zip());
  const std::u16string& part = ARel.AbsoluteTarget();
  const zeq::ZipEntryRecord seen = zip && !ARel.IsExternal() ? zip->Record(part) : zeq::ZipEntryRecord{};
  if (seen.Index < 0) return nullptr;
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
      FHdrFtrBytes = zeq::Limits::MaxPartSize;
      throw zeq::Exception("Header and footer parts are too large");
    }
    FHdrFtrBytes += part->Size();
    doc = ParseDocument(std::move(part));
  });
  return doc;
}

bool TDocxManager::TrackRevisions() const {
  if (!FSettings) return false;
  TQmtDOMNode* node = FSettings->Root()->Find(u"w:settings/w:trackRevisions");
  if (!node) return false;
  const std::u16string val = node->Attributes().FindValue(u"w:val");
  return val.empty() || val == u"true" || val == u"1" || val == u"on";
}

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
std::string WriteDocxAgainOf(TZEQStream& AIn, const TSavedPartEvent& AOnSaved);
}  // namespace

// Memory that runs out is said as such, naming the part written, else the package.
std::string WriteDocxAgain(TZEQStream& AIn, const TSavedPartEvent& AOnSaved) {
  try {
    return WriteDocxAgainOf(AIn, AOnSaved);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory("package");
  }
}

namespace {
std::string WriteDocxAgainOf(TZEQStream& AIn, const TSavedPartEvent& AOnSaved) {
  TOPC_DOCX opc;
  opc.OpenRead(AIn);
  // The block-level parts are read again from the archive as they are saved,
  // so none of them is held whole.
  auto* zip = dynamic_cast<TZRBZipArchiveIntfRtl*>(opc.Zip());
  std::shared_ptr<zeq::ZipOrigin> origin = zip ? zip->Origin() : nullptr;
  opc.SaveUnchecked([&origin](std::u16string_view AContent) {
    return !origin || WordPartKindOf(AContent) != TWordPartKind::Document;
  });
  TOPCItemList list;
  opc.CollectUnchecked(list);
  std::unordered_map<const TOPCItem*, zeq::ZipEntryRecord> streamed;
  for (TOPCItem* it : list)
    if (origin && !it->Data() && WordPartKindOf(it->Content()) == TWordPartKind::Document)
      streamed.emplace(it, zip->Record(it->AbsoluteTarget()));
  opc.Close();
  TZEQMemoryStream out;
  opc.OpenWrite(out);
  for (TOPCItem* it : list) {
    std::unique_ptr<TZEQMemoryStream> data = it->TakeData();
    const auto from = streamed.find(it);
    if (!data && from == streamed.end()) continue;  // external, a later item of a kept part, or unreadable
    const TWordPartKind kind = WordPartKindOf(it->Content());
    auto failed = [it](const std::exception& e) {
      if (dynamic_cast<const std::bad_alloc*>(&e)) return zeq::Exception("Out of memory: " + zeq::ToUtf8(it->AbsoluteTarget()));
      return zeq::Exception("part " + zeq::ToUtf8(it->AbsoluteTarget()) + ": " + zeq::ErrorText(e));
    };
    if (data) {
      if (kind != TWordPartKind::None) {
        try {
          data->SetBytes(ResaveWordPart(kind, data->TakeBytes()));
        } catch (const std::exception& e) {
          throw failed(e);
        }
        if (AOnSaved) AOnSaved(*it, kind, data->Bytes());
      }
      opc.ItemWrite(opc.ItemCreate(it->Parent(), it->Type_(), it->Target()), *data);
      continue;
    }
    TOPCItem* written = opc.ItemCreate(it->Parent(), it->Type_(), it->Target());
    std::string seen;  // the saved bytes, for AOnSaved only
    try {
      TZRBZipArchiveIntf& entry = *opc.Zip();
      auto write = [&](std::string_view ABytes) {
        entry.WriteEntry(ABytes);
        if (AOnSaved) seen += ABytes;
      };
      opc.ItemBeginEntry(written);
      std::unique_ptr<TZEQStream> part = origin->Open(it->AbsoluteTarget(), from->second, 0);
      if (!ResaveWordPartStreamed(*part, write)) {
        entry.AbandonEntry();
        seen.clear();
        part.reset();
        std::string bytes;
        origin->Read(it->AbsoluteTarget(), from->second, 0, bytes);
        opc.ItemBeginEntry(written);
        write(ResaveWordPart(kind, std::move(bytes)));
      }
      entry.EndEntry();
    } catch (const std::exception& e) {
      throw failed(e);
    }
    if (AOnSaved) AOnSaved(*it, kind, seen);
  }
  opc.Close();
  return out.TakeBytes();
}
}  // namespace
