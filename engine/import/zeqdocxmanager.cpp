#include "import/zeqdocxmanager.h"

#include "base/zeqcore.h"

TDocxManager::TDocxManager() = default;
TDocxManager::~TDocxManager() = default;

void TDocxManager::Open(TZEQStream& AStream) {
  Close();
  FPackage.OpenRead(AStream);
  Optional("styles", [&] {
    if (std::unique_ptr<TZEQStream> part = FPackage.ReadStyles()) {
      auto styles = std::make_unique<TDocxStyles>();
      styles->LoadFromStream(*part);
      FStyles = std::move(styles);
    }
  });
  Optional("numbering", [&] {
    if (std::unique_ptr<TZEQStream> part = FPackage.ReadNumbering()) {
      auto numbering = std::make_unique<TDocxNumbering>();
      numbering->LoadFromStream(*part);
      FNumbering = std::move(numbering);
    }
  });
  Optional("settings", [&] { FSettings = ParseDom(FPackage.ReadSettings()); });
  Optional("theme", [&] { FTheme = ParseDom(FPackage.ReadTheme()); });
  Optional("core properties", [&] { FDocPropsCore = ParseDom(FPackage.ReadDocPropsCore()); });
  Optional("extended properties", [&] { FDocPropsApp = ParseDom(FPackage.ReadDocPropsApp()); });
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
  auto doc = std::make_unique<TDocxDocument>();
  doc->LoadFromStream(*part, std::move(AOnBlock), std::move(AOnRow), std::move(AOnContent));
  return doc;
}

void TDocxManager::Close() {
  FStyles.reset();
  FNumbering.reset();
  FSettings.reset();
  FTheme.reset();
  FDocPropsCore.reset();
  FDocPropsApp.reset();
  FHyperlinks.clear();
  FHdrFtrBytes = 0;
  if (FPackage.State() != opcsClosed) FPackage.Close();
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
