// The logical document and its editor: the body's paragraph list with the
// registries the body refers to, and the sub-documents (headers, footers,
// text boxes, note flows) that share them with their main document.
//
// Ownership: a main document owns SEP, DOP, the root data and the eight
// registries; a sub-document points to its parent's. A main editor owns its
// header and footer sets, text boxes, note flows, note lists and document
// properties. Teardown runs sub-documents first, then the body, then the
// registries, then the style sheet that owns the property masters. A
// text-box sub-document and its box (owned by a graphic in some flow) point
// at each other: a sub-document that goes first clears the box's link, a box
// that goes first takes its sub-document with it (TZEQLogDocEditors).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/zeqdocdata.h"
#include "model/zeqfields.h"
#include "model/zeqgraphics.h"
#include "model/zeqgraphictypes.h"
#include "model/zeqlogparas.h"
#include "base/zeqansi.h"
#include "model/zeqlogparaswalkers.h"
#include "model/zeqnumbering.h"
#include "model/zeqrevision.h"
#include "model/zeqsep.h"
#include "model/zeqstyles.h"

class TZEQErrorManager;
class TZEQLogPos;
class TZEQLogSelection;
class TZEQLogSelections;


class TZEQLogDocEditor;

class TZEQLogDocument : public TZEQLogParaIterator {
 public:
  // AErrors: not owned, outlives the document. AParentDoc: the main
  // document (not owned, outlives this one) or nil.
  TZEQLogDocument(TZEQErrorManager* AErrors, TZEQLogDocument* AParentDoc);
  TZEQLogDocument(const TZEQLogDocument&) = delete;
  TZEQLogDocument& operator=(const TZEQLogDocument&) = delete;
  ~TZEQLogDocument() override;

  TZEQLogDocument* ParentDoc() const { return FParentDoc; }
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string_view AValue) { FName = AValue; }
  TZEQErrorManager* Errors() const { return FErrors; }
  TZEQLogParas* Paras() const { return FParas.get(); }
  TZEQSEP* SEP() const { return FSEP; }
  TZEQDOP* DOP() const { return FDOP; }
  bool Dirty() const { return FDirty; }
  virtual void SetDirty(bool AValue) { FDirty = AValue; }
  TZEQRootData* ParaManager() const { return FParaManager; }
  TZEQHyperlinks* Hyperlinks() const { return FHyperlinks; }
  TZEQNumberings* Numberings() const { return FNumberings; }
  TZEQStyles* Styles() const { return FStyles; }
  TZEQBookmarks* Bookmarks() const { return FBookmarks; }
  TZEQPermissions* Permissions() const { return FPermissions; }
  TZEQComments* Comments() const { return FComments; }
  TZEQPictures* Pictures() const { return FPictures; }
  TZEQShapeTypes* ShapeTypes() const { return FShapeTypes; }

  TZEQCHP* MasterCHP() const { return FStyles->MasterCHP(); }
  TZEQPAP* MasterPAP() const { return FStyles->MasterPAP(); }
  TZEQCHPX* TempCHPX() const { return FParaManager->TempCHPX(); }
  TZEQPAPX* TempPAPX() const { return FParaManager->TempPAPX(); }

  std::u16string PlainText() const { return FParas->PlainText(); }
  void SetPlainText(std::u16string_view AValue) { FParas->SetPlainText(AValue); }
  std::u16string FileText() const { return FParas->FileText(); }
  void SetFileText(std::u16string_view AValue) { FParas->SetFileText(AValue); }
  // FileText in the ANSI code page (zeq::SetAnsiCodec).
  std::string FileTextAnsi() const { return zeq::ToAnsi(FileText()); }
  void SetFileTextAnsi(std::string_view AValue) { SetFileText(zeq::FromAnsi(AValue)); }

  // Empties the body and clears the shared registries; SEP and the root
  // data stay.
  virtual void Clear();

  // Iterator slots: the body list; a document is no table cell.
  virtual TZEQLogDocEditor* CreateTextBoxDoc(TZEQLogPara* AOwnerPara, TZEQGrTextBox* ATextBox,
                                             TZEQGrTextBox* ASource);
  TZEQLogPara* FirstPara() const override { return FParas->First(); }
  TZEQLogPara* LastPara() const override { return FParas->Last(); }
  TZEQLogPara* NextPara(const TZEQLogPara* APara) const override { return FParas->Next(APara); }
  TZEQLogPara* PrevPara(const TZEQLogPara* APara) const override { return FParas->Prev(APara); }
  TZEQLogPara* NextParaDown(const TZEQLogPara* APara) const override { return NextPara(APara); }
  TZEQLogPara* PrevParaUp(const TZEQLogPara* APara) const override { return PrevPara(APara); }
  TZEQTableCell* NextCell() const override { return nullptr; }
  TZEQTableCell* PrevCell() const override { return nullptr; }
  TZEQTableCell* NextCellDown() const override { return nullptr; }
  TZEQTableCell* NextCellUp() const override { return nullptr; }
  TZEQTableCell* NextCellLeft() const override { return nullptr; }
  TZEQTableCell* NextCellRight() const override { return nullptr; }

 protected:
  bool IsMain() const { return FParentDoc == nullptr; }
  // Frees the body list (the sub-classes' sub-documents are gone by then).
  void FreeBody();

 private:
  struct TOwned;
  void SetDeleteCR(bool AOn);

  TZEQLogDocument* FParentDoc;  // not owned
  std::u16string FName;
  TZEQErrorManager* FErrors;  // not owned
  // Owned by a main document (in FOwned), the parent's in a sub-document.
  TZEQSEP* FSEP = nullptr;
  TZEQDOP* FDOP = nullptr;
  TZEQRootData* FParaManager = nullptr;
  TZEQHyperlinks* FHyperlinks = nullptr;
  TZEQNumberings* FNumberings = nullptr;
  TZEQStyles* FStyles = nullptr;
  TZEQBookmarks* FBookmarks = nullptr;
  TZEQPermissions* FPermissions = nullptr;
  TZEQComments* FComments = nullptr;
  TZEQPictures* FPictures = nullptr;
  TZEQShapeTypes* FShapeTypes = nullptr;
  std::unique_ptr<TOwned> FOwned;  // main document only
  std::unique_ptr<TZEQLogParas> FParas;
  bool FDirty = false;
};

enum TZEQLogDocType : uint8_t { aldtMain, aldtTextBox, aldtHeader, aldtFooter, aldtFootnotes, aldtEndnotes };

// Default, first-page and even-page variants of a main editor's headers
// (or footers); owns them.
class TZEQHeadersFooters {
 public:
  // AParent: the main editor; not owned, outlives the set.
  TZEQHeadersFooters(TZEQLogDocEditor* AParent, TZEQLogDocType AType) : FParent(AParent), FType(AType) {}
  TZEQHeadersFooters(const TZEQHeadersFooters&) = delete;
  TZEQHeadersFooters& operator=(const TZEQHeadersFooters&) = delete;
  ~TZEQHeadersFooters();

  TZEQLogDocEditor* Default_() const { return FDefault.get(); }
  TZEQLogDocEditor* First() const { return FFirst.get(); }
  TZEQLogDocEditor* Even() const { return FEven.get(); }
  double PixHeightDef = 0;
  double PixHeightFirst = 0;
  double PixHeightEven = 0;

  // The variant; created with one empty paragraph when absent.
  TZEQLogDocEditor* AddDefault() { return AddVariant(FDefault, 1); }
  TZEQLogDocEditor* AddFirst() { return AddVariant(FFirst, 2); }
  TZEQLogDocEditor* AddEven() { return AddVariant(FEven, 3); }
  void DeleteDefault() { FDefault.reset(); }
  void DeleteFirst() { FFirst.reset(); }
  void DeleteEven() { FEven.reset(); }
  void Clear();
  // Copies each variant AOther has, with its text.
  void Assign(const TZEQHeadersFooters& AOther);

 private:
  TZEQLogDocEditor* AddVariant(std::unique_ptr<TZEQLogDocEditor>& AVariant, int32_t ASubDocType);

  TZEQLogDocEditor* FParent;  // not owned
  TZEQLogDocType FType;
  std::unique_ptr<TZEQLogDocEditor> FDefault;
  std::unique_ptr<TZEQLogDocEditor> FFirst;
  std::unique_ptr<TZEQLogDocEditor> FEven;
};

// Owning list of text-box sub-documents. A sub-document goes with its box:
// the box, when freed, drops it (Drop). While the list is held (TZEQTextBoxHold)
// a dropped entry stays, marked, and every marked one is freed when the last
// hold ends: a copy reading from a box's text is never left reading freed text
// when the copy's target frees that box first. Freeing an entry frees the
// boxes in its text, which drop their entries in turn: the list is
// consistent whenever an entry is being freed, and nothing here allocates.
class TZEQLogDocEditors {
 public:
  explicit TZEQLogDocEditors(TZEQLogDocEditor* /*AOwner*/) {}
  TZEQLogDocEditors(const TZEQLogDocEditors&) = delete;
  TZEQLogDocEditors& operator=(const TZEQLogDocEditors&) = delete;
  ~TZEQLogDocEditors();

  TZEQLogDocEditor* Add(std::unique_ptr<TZEQLogDocEditor> ADoc);
  // Frees the entry that is ADoc (entries are distinct); nothing when absent.
  void Delete(TZEQLogDocEditor* ADoc);
  // Frees ADoc's entry now, or when the last hold ends.
  void Drop(TZEQLogDocEditor* ADoc) noexcept;
  void Hold() noexcept { ++FHolds; }
  void Release() noexcept;
  // Dropped entries count until they are freed.
  int32_t Count() const { return int32_t(FItems.size()); }
  // Raises the list index error outside 0..Count-1.
  TZEQLogDocEditor* GetItems(int32_t AIndex) const;
  // Frees every entry, the last first.
  void Clear();

 private:
  // Frees the marked entries, those their text marks too.
  void Sweep() noexcept;

  std::vector<std::unique_ptr<TZEQLogDocEditor>> FItems;
  uint32_t FHolds = 0;
  uint32_t FDropped = 0;  // entries marked and not yet freed
};

// Holds a main editor's text boxes (AList; nil: nothing) for a scope.
class TZEQTextBoxHold {
 public:
  explicit TZEQTextBoxHold(TZEQLogDocEditors* AList) noexcept : FList(AList) {
    if (FList) FList->Hold();
  }
  // The text boxes of AParas's main editor (TZEQLogParas::MainEditor).
  explicit TZEQTextBoxHold(const TZEQLogParas* AParas) noexcept;
  ~TZEQTextBoxHold() {
    if (FList) FList->Release();
  }
  TZEQTextBoxHold(const TZEQTextBoxHold&) = delete;
  TZEQTextBoxHold& operator=(const TZEQTextBoxHold&) = delete;

 private:
  TZEQLogDocEditors* FList;  // not owned: the main editor's, outliving the scope
};

using TZEQEditorNotifyEvent = std::function<void(TZEQLogDocEditor* ASender)>;

// The editing layer's page, caret and find-and-replace state: an editor
// makes, clears and frees them; nothing in this program lays out pages,
// moves a caret or searches, so they hold nothing.
class TZEQPages {
 public:
  void Clear() {}
};
class TZEQCaretPos {
 public:
  void Clear() {}
};
class TZEQFindReplace {
 public:
  void Clear() {}
};
class TZEQIterateData {
 public:
  void Clear() {}
};
// The editing layer's observers, told of nothing here.
class TZEQEditorObservers {
 public:
  void Add(std::function<void()> AObserver) { FItems.push_back(std::move(AObserver)); }
  int32_t Count() const { return int32_t(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::function<void()>> FItems;
};

class TZEQLogDocEditor : public TZEQLogDocument, private TZEQTextBoxHolder {
 public:
  // AParentDoc: the main editor (not owned, outlives this one) or nil.
  // AErrors: not owned, outlives the editor.
  TZEQLogDocEditor(TZEQLogDocType AType, TZEQLogDocEditor* AParentDoc, TZEQErrorManager* AErrors);
  ~TZEQLogDocEditor() override;

  TZEQLogDocType Type_() const { return FType; }
  int32_t SubDocType = 0;
  bool Repaint() const { return FRepaint; }
  virtual void SetRepaint(bool AValue);
  TZEQGrTextBox* TextBox() const { return FTextBox; }
  void SetTextBox(TZEQGrTextBox* AValue) { FTextBox = AValue; }
  TZEQLogDocEditor* Parent() const { return FParent; }
  // Main editor only (nil in a sub-document).
  TZEQHeadersFooters* Headers() const { return FHeaders.get(); }
  TZEQHeadersFooters* Footers() const { return FFooters.get(); }
  TZEQLogDocEditors* TextBoxes() const { return FTextBoxes.get(); }
  TZEQLogDocEditor* Footnotes() const { return FFootnotes.get(); }
  TZEQLogDocEditor* Endnotes() const { return FEndnotes.get(); }
  TZEQFootnotesList* FootnotesList() const { return FFootnotesList.get(); }
  TZEQFootnotesList* EndnotesList() const { return FEndnotesList.get(); }
  TZEQDocumentProperties* DocumentProps() const { return FDocumentProps.get(); }
  TZEQDocumentProperties* DocumentProperties() const { return DocumentProps(); }
  TZEQLogPara* OwnerPara() const { return FOwnerPara; }  // not owned
  // A box's graphic moved to another paragraph (a join) is anchored there.
  void SetOwnerPara(TZEQLogPara* A) { FOwnerPara = A; }
  TZEQRevision* Revision() const { return FRevision.get(); }
  TZEQRevision* Revisions() const { return Revision(); }
  // The editing layer's objects, owned; selections, the restriction, the
  // caret, the debug position and the observers are emptied before the body
  // at Clear and at destruction.
  TZEQPages* Pages() const { return FPages.get(); }
  TZEQCaretPos* CaretPos() const { return FCaretPos.get(); }
  TZEQFindReplace* FindReplace() const { return FFindReplace.get(); }
  TZEQLogSelections* Selections() const { return FSelections.get(); }
  TZEQLogSelection* Restriction() const { return FRestriction.get(); }
  TZEQLogPos* DebugPos() const { return FDebugPos.get(); }
  TZEQIterateData* IterateData() const { return FIterateData.get(); }
  TZEQEditorObservers* Observers() const { return FObservers.get(); }
  // Paints at once what Repaint asks for; there is no screen here.
  virtual void RepaintNow() {}
  bool Restricted = false;
  bool Focused = false;
  TZEQEditorNotifyEvent OnDeleteText, OnInsertText, OnPhyPos, OnUpdateUI, OnNumbering;
  std::u16string _RId;
  std::u16string Author;
  std::u16string Initials;
  int32_t Units = 0;
  bool _FixNumbering = false;

  void SetDirty(bool AValue) override;
  // The body, the shared registries and this editor's revisions; a main
  // editor also drops its headers, footers and text boxes, empties its note
  // flows and lists, and turns change tracking off.
  void Clear() override;
  // Stops re-indexing until EndUpdate.
  void BeginUpdate();
  virtual void EndUpdate();

  TZEQLogDocEditor* AddTextBox(TZEQLogPara* AOwnerPara, TZEQGrTextBox* ATextBox) {
    return CreateTextBoxDoc(AOwnerPara, ATextBox, nullptr);
  }
  // Raises "Document can not have sub docs" in a sub-document.
  TZEQLogDocEditor* CreateTextBoxDoc(TZEQLogPara* AOwnerPara, TZEQGrTextBox* ATextBox,
                                     TZEQGrTextBox* ASource) override;

 private:
  friend class TZEQLogDocEditors;
  void InstallHooks();
  void RemoveHooks();
  // A text box's sub-document goes with its box.
  void TextBoxGone(const TZEQGrTextBox* ABox) noexcept override;

  TZEQLogDocType FType;
  TZEQLogDocEditor* FParent;  // not owned
  bool FRepaint = true;
  TZEQGrTextBox* FTextBox = nullptr;  // not owned
  TZEQLogPara* FOwnerPara = nullptr;  // not owned
  std::unique_ptr<TZEQHeadersFooters> FHeaders;
  std::unique_ptr<TZEQHeadersFooters> FFooters;
  std::unique_ptr<TZEQLogDocEditors> FTextBoxes;
  std::unique_ptr<TZEQLogDocEditor> FFootnotes;
  std::unique_ptr<TZEQLogDocEditor> FEndnotes;
  std::unique_ptr<TZEQFootnotesList> FFootnotesList;
  std::unique_ptr<TZEQFootnotesList> FEndnotesList;
  std::unique_ptr<TZEQDocumentProperties> FDocumentProps;
  std::unique_ptr<TZEQRevision> FRevision;
  std::unique_ptr<TZEQPages> FPages;
  std::unique_ptr<TZEQCaretPos> FCaretPos;
  std::unique_ptr<TZEQFindReplace> FFindReplace;
  std::unique_ptr<TZEQLogSelections> FSelections;
  std::unique_ptr<TZEQLogSelection> FRestriction;
  std::unique_ptr<TZEQLogPos> FDebugPos;
  std::unique_ptr<TZEQIterateData> FIterateData;
  std::unique_ptr<TZEQEditorObservers> FObservers;
  bool FHooked = false;
  bool FDropped = false;  // marked in the main editor's text boxes, to be freed
};

// Ends an editor's update however the scope is left (a failed load too).
class TZEQUpdateScope {
 public:
  explicit TZEQUpdateScope(TZEQLogDocEditor& AEditor) : FEditor(AEditor) { FEditor.BeginUpdate(); }
  ~TZEQUpdateScope() { FEditor.EndUpdate(); }
  TZEQUpdateScope(const TZEQUpdateScope&) = delete;
  TZEQUpdateScope& operator=(const TZEQUpdateScope&) = delete;

 private:
  TZEQLogDocEditor& FEditor;
};
