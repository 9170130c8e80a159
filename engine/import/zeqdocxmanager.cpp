#include "import/zeqdocxmanager.h"

#include "model/zeqcore.h"

TDocxManager::TDocxManager() = default;
TDocxManager::~TDocxManager() = default;

void TDocxManager::Open(TZEQStream& AStream) {
  Close();
  FPackage.OpenRead(AStream);
  std::unique_ptr<TZEQStream> part = FPackage.ReadDocument();
  if (!part) throw zeq::Exception("Document is missing");
  auto doc = std::make_unique<TDocxDocument>();
  doc->LoadFromStream(*part);
  FDocument = std::move(doc);
}

void TDocxManager::Close() {
  FDocument.reset();
  if (FPackage.State() != opcsClosed) FPackage.Close();
}
