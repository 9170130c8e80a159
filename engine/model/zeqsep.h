// Section properties (page size, margins, columns), document settings and
// the document's core and application properties.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/zeqdocprops.h"

enum TZEQSEPType : uint8_t { astUndefined, astContinous, astEvenPage, astOddPage, astNextColumn, astNextPage };

class TZEQSEPCol {
 public:
  double Width = 0.0;
  double Space = 0.0;  // after the column
  double XOffs = 0.0;  // from the first column
  bool Equal(const TZEQSEPCol& AOther) const { return Width == AOther.Width && Space == AOther.Space; }
};

class TZEQSEPCols {
 public:
  // Each offset is the previous column's offset plus its width and space.
  TZEQSEPCol* Add(double AWidth, double ASpace);
  void Assign(const TZEQSEPCols& ASource);
  bool Equal(const TZEQSEPCols& AOther) const;
  // Mean space of the columns; 0 without columns.
  double AverageColSpace() const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Nil when out of range.
  TZEQSEPCol* GetItems(int32_t AIndex) const;
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TZEQSEPCol>> FItems;
};

class TZEQDOP;

// Most columns a section holds (a hostile count is cut to it).
inline constexpr int32_t MaxSectionCols = 64;

// A section's page. Unset values are read from the master section; a
// section without a master reads 0 for them. With web layout on, the page
// size and margins are the settings' screen values.
class TZEQSEP {
 public:
  // Both must outlive the record; either may be nil.
  TZEQSEP(TZEQSEP* AMasterSEP, TZEQDOP* ADOP);
  TZEQSEP(const TZEQSEP&) = delete;
  TZEQSEP& operator=(const TZEQSEP&) = delete;

  TZEQSEP* MasterSEP() const { return FMasterSEP; }
  TZEQDOP* DOP() const { return FDOP; }
  // A new record over the same master and settings, assigned from this one.
  std::unique_ptr<TZEQSEP> Clone() const;

  // No columns; page size and the four margins unset; MargWeb 18; type,
  // page code, header, footer and gutter back to their creation values.
  void Clear();

  double PageWidth() const;
  double PageHeight() const;
  void SetPageWidth(double AValue) { FPageWidth = AValue; }
  void SetPageHeight(double AValue) { FPageHeight = AValue; }
  // The own values, without fallback (nullopt when unset).
  std::optional<double> _GetPageWidth() const { return FPageWidth; }
  std::optional<double> _GetPageHeight() const { return FPageHeight; }
  double MargLeft() const { return PageMarg(&TZEQSEP::FMargLeft); }
  double MargTop() const { return PageMarg(&TZEQSEP::FMargTop); }
  double MargRight() const { return PageMarg(&TZEQSEP::FMargRight); }
  double MargBottom() const { return PageMarg(&TZEQSEP::FMargBottom); }
  void SetMargLeft(double AValue) { FMargLeft = AValue; }
  void SetMargTop(double AValue) { FMargTop = AValue; }
  void SetMargRight(double AValue) { FMargRight = AValue; }
  void SetMargBottom(double AValue) { FMargBottom = AValue; }
  double MargHeader() const { return Own(&TZEQSEP::FMargHeader); }
  double MargFooter() const { return Own(&TZEQSEP::FMargFooter); }
  double Gutter() const { return Own(&TZEQSEP::FGutter); }
  void SetMargHeader(double AValue) { FMargHeader = AValue; }
  void SetMargFooter(double AValue) { FMargFooter = AValue; }
  void SetGutter(double AValue) { FGutter = AValue; }
  int32_t PageCode() const;
  void SetPageCode(int32_t AValue) { FPageCode = AValue; }
  double MargWeb() const { return FMargWeb; }
  void SetMargWeb(double AValue) { FMargWeb = AValue; }

  double ClientWidth() const { return PageWidth() - MargLeft() - MargRight(); }
  double ClientHeight() const { return PageHeight() - MargTop() - MargBottom(); }
  // Top margin less the header margin (outside web layout).
  double HeightHeader() const { return Own(&TZEQSEP::FMargTop) - Own(&TZEQSEP::FMargHeader); }
  double HeightFooter() const { return Own(&TZEQSEP::FMargBottom) - Own(&TZEQSEP::FMargFooter); }
  // The own width is greater than the own height (false when either is unset).
  bool Landscape() const;
  // Exchanges the own width and height when the orientation differs.
  void SetLandscape(bool AValue);
  void ZeroMargs();

  TZEQSEPType Type_ = astUndefined;
  bool TitlePg = false;  // distinct first page
  bool BiDi = false;

  TZEQSEPCols& Cols() { return FCols; }
  const TZEQSEPCols& Cols() const { return FCols; }
  // ACount (2 or more, at most MaxSectionCols) equal columns over the client
  // width; fewer than 2 leaves none.
  void AddCols(int32_t ACount, double ASpace);
  void ClearCols() { FCols.Clear(); }

  // Copies type, page code, own page size, columns, the six own margins and
  // the settings reference.
  void Assign(const TZEQSEP& ASource);
  bool Equal(const TZEQSEP& AOther) const;
  // Brings the own values into range: page size 100..300000, margins
  // 0..half the page (unset values become the lower bound).
  void CheckValues();

 private:
  using TField = std::optional<double> TZEQSEP::*;
  bool WebLayout() const;
  // Own value, else the master's (without web layout), else 0.
  double Own(TField AField) const;
  double PageMarg(TField AField) const;

  TZEQSEP* FMasterSEP;  // fallback record; not owned
  TZEQDOP* FDOP;        // settings; not owned
  std::optional<int32_t> FPageCode;
  std::optional<double> FPageWidth;
  std::optional<double> FPageHeight;
  TZEQSEPCols FCols;
  std::optional<double> FMargLeft;
  std::optional<double> FMargTop;
  std::optional<double> FMargRight;
  std::optional<double> FMargBottom;
  std::optional<double> FMargHeader;
  std::optional<double> FMargFooter;
  double FMargWeb = 18.0;
  std::optional<double> FGutter;
};

enum TZEQDopHLinkSelMode : uint8_t { adhsmCtrl, adhsmAlways };

enum TZEQDOPProtectionEditing : uint8_t { adpeNone, adpeReadOnly, adpeComments, adpeForms, adpeTrackChanges };

// The document's protection entry, as read from the file.
class TZEQDOPProtection {
 public:
  TZEQDOPProtectionEditing Editing = adpeNone;
  bool Enforcement = false;
  std::u16string CryptProviderType;
  std::u16string CryptAlgorithmClass;
  std::u16string CryptAlgorithmType;
  std::u16string CryptAlgorithmSid;
  int32_t CryptSpinCount = 0;
  std::u16string Hash;
  std::u16string Salt;

  void Clear();
  // Clear, then AEditing (not enforced).
  void Protect(TZEQDOPProtectionEditing AEditing);
  // Form filling is enforced.
  bool FormEnabled() const { return Editing == adpeForms && Enforcement; }
  // True enforces form filling; false lifts that enforcement.
  void SetFormEnabled(bool AValue);
};

class TZEQDOP {
 public:
  TZEQDOP() { Clear(); }
  TZEQDOP(const TZEQDOP&) = delete;
  TZEQDOP& operator=(const TZEQDOP&) = delete;

  bool IsPrinting = false;
  uint32_t Color = 0xFFFFFF;  // page colour 0x00RRGGBB
  TZEQDopHLinkSelMode HyperlinkMode = adhsmCtrl;
  bool ShowTableOutline = false;
  bool WebLayout = false;
  double ScreenWidth = 0.0;
  double WebHeight = 0.0;
  bool DefaultHdrsFtrs = false;
  bool TrackRevisions = false;  // the document tracks changes
  bool EvenHeaders = false;     // distinct even-page headers and footers

  double TabWidth() const { return FTabWidth; }
  // Only values above 0 are kept.
  void SetTabWidth(double AValue);
  // 0 while web layout is on.
  double InterpageSpace() const { return WebLayout ? 0.0 : FInterpageSpace; }
  void SetInterpageSpace(double AValue) { FInterpageSpace = AValue; }
  TZEQTabStop& DefTab() { return FDefTab; }
  const TZEQTabStop& DefTab() const { return FDefTab; }
  TZEQDOPProtection& Protection() { return FProtection; }
  const TZEQDOPProtection& Protection() const { return FProtection; }

  // Every field back to its creation value: white page, tab width 65.2,
  // default tab at 0, no protection, interpage space 20, web layout off.
  void Clear();

 private:
  double FTabWidth = 65.2;
  double FInterpageSpace = 20.0;
  TZEQTabStop FDefTab{nullptr};
  TZEQDOPProtection FProtection;
};

// Core and application properties of the file.
class TZEQDocumentProperties {
 public:
  TZEQDocumentProperties() { Clear(); }

  std::u16string Title;
  std::u16string Author;
  std::u16string LastModifiedBy;
  std::u16string Revision;
  TZEQDateTime LastPrinted = 0.0;
  TZEQDateTime Created = 0.0;
  TZEQDateTime LastModified = 0.0;
  std::u16string Template;
  std::u16string Company;
  std::u16string Comment;
  std::u16string Tags;
  std::u16string Subject;
  std::u16string Categories;
  std::u16string Status;
  std::u16string HyperlinkBase;
  std::u16string Application;
  std::u16string AppVersion;
  std::u16string Filename;
  // Notifications of the revision registry; not called here.
  std::function<void()> RevAddEvent;
  std::function<void()> RevDelEvent;

  // Every text empty, LastPrinted 0, Created and LastModified now.
  void Clear();
};
