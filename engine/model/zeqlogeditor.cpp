#include "model/zeqlogeditor.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "base/zeqloadbudget.h"
#include "model/zeqlogselection.h"
#include "model/zeqplatform.h"


// ---- document ----------------------------------------------------------------------------

namespace {
constexpr double MarginPt = 70.86614173228347;        // 25 mm
constexpr double HeaderFooterPt = 35.43307086614173;  // 12.5 mm
}  // namespace

// What a main document owns. Members are freed explicitly by the document
// in teardown order; the declaration order only backs that up.
struct TZEQLogDocument::TOwned {
  std::unique_ptr<TZEQStyles> Styles;
  std::unique_ptr<TZEQDOP> DOP;
  std::unique_ptr<TZEQSEP> SEP;
  std::unique_ptr<TZEQNumberings> Numberings;
  std::unique_ptr<TZEQShapeTypes> ShapeTypes;
  std::unique_ptr<TZEQComments> Comments;
  std::unique_ptr<TZEQPermissions> Permissions;
  std::unique_ptr<TZEQBookmarks> Bookmarks;
  std::unique_ptr<TZEQPictures> Pictures;
  std::unique_ptr<TZEQHyperlinks> Hyperlinks;
  std::unique_ptr<TZEQRootData> ParaManager;
};

TZEQLogDocument::TZEQLogDocument(TZEQErrorManager* AErrors, TZEQLogDocument* AParentDoc)
    : FParentDoc(AParentDoc), FErrors(AErrors) {
  if (AParentDoc) {
    FDOP = AParentDoc->FDOP;
    FSEP = AParentDoc->FSEP;
    FHyperlinks = AParentDoc->FHyperlinks;
    FNumberings = AParentDoc->FNumberings;
    FStyles = AParentDoc->FStyles;
    FBookmarks = AParentDoc->FBookmarks;
    FPermissions = AParentDoc->FPermissions;
    FComments = AParentDoc->FComments;
    FPictures = AParentDoc->FPictures;
    FShapeTypes = AParentDoc->FShapeTypes;
    FParaManager = AParentDoc->FParaManager;
  } else {
    FOwned = std::make_unique<TOwned>();
    TOwned& o = *FOwned;
    o.DOP = std::make_unique<TZEQDOP>();
    o.SEP = std::make_unique<TZEQSEP>(nullptr, o.DOP.get());
    FDOP = o.DOP.get();
    FSEP = o.SEP.get();
    FSEP->SetMargLeft(MarginPt);
    FSEP->SetMargTop(MarginPt);
    FSEP->SetMargRight(MarginPt);
    FSEP->SetMargBottom(MarginPt);
    FSEP->SetMargHeader(HeaderFooterPt);
    FSEP->SetMargFooter(HeaderFooterPt);
    double w = 0, h = 0;
    ZEQDefaultPageSize(w, h);
    FSEP->SetPageWidth(w);
    FSEP->SetPageHeight(h);
    FSEP->SetLandscape(false);

    o.Hyperlinks = std::make_unique<TZEQHyperlinks>();
    o.Numberings = std::make_unique<TZEQNumberings>();
    o.Styles = std::make_unique<TZEQStyles>();
    o.Styles->MasterPAP()->SetDefault(false);
    o.Bookmarks = std::make_unique<TZEQBookmarks>();
    o.Permissions = std::make_unique<TZEQPermissions>();
    o.Comments = std::make_unique<TZEQComments>();
    o.Pictures = std::make_unique<TZEQPictures>();
    o.ShapeTypes = std::make_unique<TZEQShapeTypes>();
    o.Styles->Errors = AErrors;
    o.Numberings->SetErrors(AErrors);
    o.Pictures->SetErrorManager(AErrors);
    FHyperlinks = o.Hyperlinks.get();
    FNumberings = o.Numberings.get();
    FStyles = o.Styles.get();
    FBookmarks = o.Bookmarks.get();
    FPermissions = o.Permissions.get();
    FComments = o.Comments.get();
    FPictures = o.Pictures.get();
    FShapeTypes = o.ShapeTypes.get();
    o.ParaManager = std::make_unique<TZEQRootData>(FStyles->MasterTAP(), FStyles->MasterPAP(),
                                                   FStyles->MasterCHP(), FSEP, FHyperlinks, FNumberings,
                                                   FBookmarks, FStyles, FPictures, FShapeTypes, AErrors);
    FParaManager = o.ParaManager.get();
    FParaManager->DOP = FDOP;
    SetDeleteCR(true);
  }
  FParas = std::make_unique<TZEQLogParas>(this, FParaManager);
  FParas->OnDirtyPara = [this](TZEQLogPara*) { SetDirty(true); };
  FParas->OnParentWidth = [this]() { return FSEP->ClientWidth(); };
}

TZEQLogDocument::~TZEQLogDocument() {
  FreeBody();
  if (!FOwned) return;
  SetDeleteCR(false);
  // Registries the runs referred to, then the rest; the root data before
  // the style sheet that owns the masters it points to.
  TOwned& o = *FOwned;
  o.Hyperlinks.reset();
  o.Pictures.reset();
  o.Bookmarks.reset();
  o.Permissions.reset();
  o.Comments.reset();
  o.Numberings.reset();
  o.ShapeTypes.reset();
  o.ParaManager.reset();
  o.SEP.reset();
  o.DOP.reset();
  o.Styles.reset();
}

void TZEQLogDocument::FreeBody() {
  if (!FParas) return;
  FParas->OnDirtyPara = nullptr;
  FParas->OnParentWidth = nullptr;
  FParas.reset();
}

void TZEQLogDocument::SetDeleteCR(bool AOn) {
  // Only the main document sets the shared root data's handler.
  if (!FOwned) return;
  if (AOn)
    FParaManager->DeleteCREvent = [](void*) {};
  else
    FParaManager->DeleteCREvent = nullptr;
}

void TZEQLogDocument::Clear() {
  SetDeleteCR(false);
  FParas->Clear();
  SetDeleteCR(true);
  // A sub-document empties only its own flow: the registries it shares may
  // still be referred to by the main body and the other flows.
  if (!IsMain()) return;
  FHyperlinks->Clear();
  FPictures->Clear();
  FBookmarks->Clear();
  FPermissions->Clear();
  FComments->Clear();
  FNumberings->Clear();
  FStyles->Clear();
  FDOP->Clear();
}

TZEQLogDocEditor* TZEQLogDocument::CreateTextBoxDoc(TZEQLogPara*, TZEQGrTextBox*, TZEQGrTextBox*) {
  throw zeq::Exception("Document can not have sub docs");
}

// ---- header and footer sets ----------------------------------------------------------------

TZEQHeadersFooters::~TZEQHeadersFooters() { Clear(); }

TZEQLogDocEditor* TZEQHeadersFooters::AddVariant(std::unique_ptr<TZEQLogDocEditor>& AVariant, int32_t ASubDocType) {
  if (!AVariant) {
    AVariant = std::make_unique<TZEQLogDocEditor>(FType, FParent, FParent->Errors());
    AVariant->SubDocType = ASubDocType;
    AVariant->Paras()->_Add();
  }
  return AVariant.get();
}

void TZEQHeadersFooters::Clear() {
  FDefault.reset();
  FFirst.reset();
  FEven.reset();
  PixHeightDef = PixHeightFirst = PixHeightEven = 0;
}

void TZEQHeadersFooters::Assign(const TZEQHeadersFooters& AOther) {
  if (&AOther == this) return;
  if (AOther.FDefault) AddDefault()->Paras()->Assign(*AOther.FDefault->Paras(), true);
  if (AOther.FFirst) AddFirst()->Paras()->Assign(*AOther.FFirst->Paras(), true);
  if (AOther.FEven) AddEven()->Paras()->Assign(*AOther.FEven->Paras(), true);
}

// ---- text-box list -------------------------------------------------------------------------

TZEQLogDocEditors::~TZEQLogDocEditors() { Clear(); }

TZEQLogDocEditor* TZEQLogDocEditors::Add(std::unique_ptr<TZEQLogDocEditor> ADoc) {
  FItems.push_back(std::move(ADoc));
  return FItems.back().get();
}

void TZEQLogDocEditors::Delete(TZEQLogDocEditor* ADoc) {
  // From the end: the newest entry goes in constant time.
  for (auto it = FItems.end(); it != FItems.begin();)
    if ((--it)->get() == ADoc) {
      // Out of the list before it is freed: its boxes drop entries of this list.
      std::unique_ptr<TZEQLogDocEditor> doc = std::move(*it);
      FItems.erase(it);
      if (doc->FDropped) --FDropped;
      Hold();
      doc.reset();
      Release();
      return;
    }
}

void TZEQLogDocEditors::Drop(TZEQLogDocEditor* ADoc) noexcept {
  if (!ADoc || ADoc->FDropped) return;
  ADoc->FDropped = true;
  ++FDropped;
  if (FHolds == 0) Sweep();
}

void TZEQLogDocEditors::Release() noexcept {
  if (--FHolds == 0 && FDropped > 0) Sweep();
}

void TZEQLogDocEditors::Sweep() noexcept {
  ++FHolds;
  while (FDropped > 0) {
    // The kept entries to the front in their order, the marked ones behind.
    size_t kept = 0;
    for (size_t i = 0; i < FItems.size(); ++i)
      if (!FItems[i]->FDropped) std::swap(FItems[kept++], FItems[i]);
    FDropped = 0;
    // Freeing one marks the entries of the boxes in its text: the next round.
    while (FItems.size() > kept) {
      std::unique_ptr<TZEQLogDocEditor> doc = std::move(FItems.back());
      FItems.pop_back();
      doc.reset();
    }
  }
  --FHolds;
}

TZEQTextBoxHold::TZEQTextBoxHold(const TZEQLogParas* AParas) noexcept
    : TZEQTextBoxHold(AParas && AParas->MainEditor() ? AParas->MainEditor()->TextBoxes() : nullptr) {}

TZEQLogDocEditor* TZEQLogDocEditors::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count())
    throw zeq::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
  return FItems[size_t(AIndex)].get();
}

void TZEQLogDocEditors::Clear() {
  ++FHolds;
  while (!FItems.empty()) {
    std::unique_ptr<TZEQLogDocEditor> doc = std::move(FItems.back());
    FItems.pop_back();
    doc.reset();
  }
  FDropped = 0;
  --FHolds;
}

// ---- editor --------------------------------------------------------------------------------

namespace {
std::u16string LoginName() {
  const char* name = std::getenv("USERNAME");
  if (!name || !*name) name = std::getenv("USER");
  return name ? zeq::FromUtf8(name) : std::u16string();
}
}  // namespace

TZEQLogDocEditor::TZEQLogDocEditor(TZEQLogDocType AType, TZEQLogDocEditor* AParentDoc, TZEQErrorManager* AErrors)
    : TZEQLogDocument(AErrors, AParentDoc), FType(AType), FParent(AParentDoc) {
  Author = LoginName();
  if (!AParentDoc) {
    FHeaders = std::make_unique<TZEQHeadersFooters>(this, aldtHeader);
    FFooters = std::make_unique<TZEQHeadersFooters>(this, aldtFooter);
    FTextBoxes = std::make_unique<TZEQLogDocEditors>(this);
    FFootnotes = std::make_unique<TZEQLogDocEditor>(aldtFootnotes, this, AErrors);
    FEndnotes = std::make_unique<TZEQLogDocEditor>(aldtEndnotes, this, AErrors);
    FFootnotesList = std::make_unique<TZEQFootnotesList>(false);
    FEndnotesList = std::make_unique<TZEQFootnotesList>(true);
    FDocumentProps = std::make_unique<TZEQDocumentProperties>();
  }
  FRevision = std::make_unique<TZEQRevision>(Paras());
  FPages = std::make_unique<TZEQPages>();
  FCaretPos = std::make_unique<TZEQCaretPos>();
  FFindReplace = std::make_unique<TZEQFindReplace>();
  FDebugPos = std::make_unique<TZEQLogPos>();
  FSelections = std::make_unique<TZEQLogSelections>();
  FRestriction = std::make_unique<TZEQLogSelection>();
  FIterateData = std::make_unique<TZEQIterateData>();
  FObservers = std::make_unique<TZEQEditorObservers>();
  Paras()->Numbering = &zeq::ParaNumbering();
  InstallHooks();
}

TZEQLogDocEditor::~TZEQLogDocEditor() {
  RemoveHooks();
  // Text boxes go before the body that holds their graphics, so the graphic
  // is still there to forget this editor.
  // A box freed first (its graphic run deleted) has cleared FTextBox.
  if (FTextBox && FTextBox->Owner() == this) FTextBox->SetOwner(nullptr);
  // The editing layer first: its positions point into the body.
  FSelections.reset();
  FRestriction.reset();
  FCaretPos.reset();
  FDebugPos.reset();
  FFindReplace.reset();
  FRevision->Clear();
  // Sub-documents, then the body, then the note lists: a note's entry is
  // referred to by its mark in the notes flow and by its reference in the
  // body, so it outlives both.
  FTextBoxes.reset();
  FHeaders.reset();
  FFooters.reset();
  FFootnotes.reset();
  FEndnotes.reset();
  FreeBody();
  FFootnotesList.reset();
  FEndnotesList.reset();
  FDocumentProps.reset();
  FIterateData.reset();
  FPages.reset();
  // The document part frees the registries; the revision registry and the
  // observers go last.
}

void TZEQLogDocEditor::TextBoxGone(const TZEQGrTextBox* ABox) noexcept {
  if (FTextBox != ABox) return;
  FTextBox = nullptr;
  FOwnerPara = nullptr;  // may go with its box
  // May free this editor: nothing follows.
  if (FParent && FParent->FTextBoxes) FParent->FTextBoxes->Drop(this);
}

void TZEQLogDocEditor::InstallHooks() {
  // The masters belong to the style sheet of the whole tree: only its main
  // editor hooks them, and it removes the hooks when it dies.
  if (!IsMain()) return;
  MasterCHP()->OnCreateCHPX = [this](TZEQCHPX& AList) {
    if (FRevision->TrackChanges) AList.AddRevision(FRevision->NewFormat(Author, artFormatCHPX));
  };
  MasterPAP()->OnCreatePAPX = [this](TZEQPAPX& AList) {
    if (FRevision->TrackChanges) AList.AddRevision(FRevision->NewFormat(Author, artFormatPAPX));
  };
  FHooked = true;
}

void TZEQLogDocEditor::RemoveHooks() {
  if (!FHooked) return;
  MasterCHP()->OnCreateCHPX = nullptr;
  MasterPAP()->OnCreatePAPX = nullptr;
  FHooked = false;
}

void TZEQLogDocEditor::SetDirty(bool AValue) {
  TZEQLogDocument::SetDirty(AValue);
  if (AValue) {
    if (FParent) FParent->SetDirty(true);
  } else if (FTextBoxes) {
    for (int32_t i = 0; i < FTextBoxes->Count(); ++i) FTextBoxes->GetItems(i)->TZEQLogDocument::SetDirty(false);
  }
}

void TZEQLogDocEditor::SetRepaint(bool AValue) {
  FRepaint = AValue;
  if (AValue) {
    if (FParent) FParent->SetRepaint(true);
  } else if (FTextBoxes) {
    for (int32_t i = 0; i < FTextBoxes->Count(); ++i) FTextBoxes->GetItems(i)->FRepaint = false;
  }
}

void TZEQLogDocEditor::Clear() {
  FRevision->Clear();
  // Positions into the body go before it.
  FSelections->Clear();
  FRestriction->Clear();
  FCaretPos->Clear();
  FDebugPos->Clear();
  FObservers->Clear();
  if (!IsMain()) {
    TZEQLogDocument::Clear();
    return;
  }
  // Sub-documents first, then the body and the registries, then the masters.
  {
    // The box documents the headers' and footers' boxes drop go in one sweep,
    // not a sweep of the whole list for each.
    TZEQTextBoxHold hold(FTextBoxes.get());
    FHeaders->Clear();
    FFooters->Clear();
  }
  FTextBoxes->Clear();
  FFootnotes->Clear();
  FEndnotes->Clear();
  TZEQLogDocument::Clear();
  // The note entries after every run that refers to them.
  FFootnotesList->Clear();
  FEndnotesList->Clear();
  MasterPAP()->SetDefault(false);
  FDocumentProps->Clear();
  // Nothing of the last document carries over to the next one.
  FRevision->TrackChanges = false;
  // Clearing the style sheet detached the masters' hooks.
  FHooked = true;
  RemoveHooks();
  InstallHooks();
}

void TZEQLogDocEditor::BeginUpdate() { Paras()->BeginUpdate(); }

void TZEQLogDocEditor::EndUpdate() {
  Paras()->EndUpdate();
  SetDirty(true);
}

TZEQLogDocEditor* TZEQLogDocEditor::CreateTextBoxDoc(TZEQLogPara* AOwnerPara, TZEQGrTextBox* ATextBox,
                                                     TZEQGrTextBox* ASource) {
  if (!FTextBoxes) throw zeq::Exception("Document can not have sub docs");
  zeq::ChargeLoad(zeq::Limits::TextBoxBytes);
  auto doc = std::make_unique<TZEQLogDocEditor>(aldtTextBox, this, Errors());
  doc->FOwnerPara = AOwnerPara;
  doc->FTextBox = ATextBox;
  if (ATextBox) ATextBox->SetOwner(doc.get(), doc.get());
  // A text box's owner is always the editor that holds its text.
  if (ASource && ASource->Owner())
    doc->Paras()->Assign(*static_cast<TZEQLogDocEditor*>(ASource->Owner())->Paras(), true);
  return FTextBoxes->Add(std::move(doc));
}
