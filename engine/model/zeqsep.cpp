/*
 * Holds a section's page geometry together with the document's settings, protection entry and
 * properties. Page size and the four side margins come from the record itself, else from the
 * nearest master that has them; with web layout on in the shared settings, screen values replace
 * both. Comparison, landscape and range checks look at own values alone. Column widths are worked
 * out from the resolved client width when the columns are made, so later page or margin changes do
 * not touch them.
 */
#include "model/zeqsep.h"

#include <algorithm>
#include <cmath>

namespace {

// Longest chain of master sections followed.
constexpr int kMaxMasterChain = 16;

}  // namespace

// ---- columns -------------------------------------------------------------------

TZEQSEPCol* TZEQSEPCols::Add(double AWidth, double ASpace) {
  auto col = std::make_unique<TZEQSEPCol>();
  col->Width = AWidth;
  col->Space = ASpace;
  if (!FItems.empty()) {
    const TZEQSEPCol& prev = *FItems.back();
    // Columns of 160 with a space of 10 start at 0, 170 and 340. Offsets are worked out only here,
    // so changing a width later does not move the columns after it.
    col->XOffs = prev.XOffs + prev.Width + prev.Space;
  }
  FItems.push_back(std::move(col));
  return FItems.back().get();
}

void TZEQSEPCols::Assign(const TZEQSEPCols& ASource) {
  // Clearing first would empty the source of a self-assignment.
  if (&ASource == this) return;
  FItems.clear();
  for (const auto& col : ASource.FItems) Add(col->Width, col->Space);
}

bool TZEQSEPCols::Equal(const TZEQSEPCols& AOther) const {
  if (AOther.Count() != Count()) return false;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!FItems[i]->Equal(*AOther.FItems[i])) return false;
  return true;
}

double TZEQSEPCols::AverageColSpace() const {
  if (FItems.empty()) return 0.0;
  double sum = 0.0;
  for (const auto& col : FItems) sum += col->Space;
  return sum / static_cast<double>(FItems.size());
}

TZEQSEPCol* TZEQSEPCols::GetItems(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FItems[static_cast<size_t>(AIndex)].get() : nullptr;
}

// ---- TZEQSEP -------------------------------------------------------------------

TZEQSEP::TZEQSEP(TZEQSEP* AMasterSEP, TZEQDOP* ADOP) : FMasterSEP(AMasterSEP), FDOP(ADOP) { Clear(); }

std::unique_ptr<TZEQSEP> TZEQSEP::Clone() const {
  auto copy = std::make_unique<TZEQSEP>(FMasterSEP, FDOP);
  copy->Assign(*this);
  return copy;
}

void TZEQSEP::Clear() {
  FCols.Clear();
  FMargLeft.reset();
  FMargTop.reset();
  FMargRight.reset();
  FMargBottom.reset();
  FPageWidth.reset();
  FPageHeight.reset();
  FMargWeb = 18.0;
  Type_ = astUndefined;
  // Page code, header, footer and gutter are set to zero, not unset, so after a Clear they do not
  // fall back to the master.
  FPageCode = 0;
  FMargHeader = 0.0;
  FMargFooter = 0.0;
  FGutter = 0.0;
  TitlePg = false;
  BiDi = false;
}

bool TZEQSEP::WebLayout() const { return FDOP && FDOP->WebLayout; }

double TZEQSEP::Own(TField AField) const {
  const TZEQSEP* s = this;
  // The record itself is the first of at most 16 visited, so masters that form a loop still end
  // the walk.
  for (int depth = 0; s && depth < kMaxMasterChain; s = s->FMasterSEP, ++depth)
    if (const std::optional<double>& v = s->*AField) return *v;
  return 0.0;
}

double TZEQSEP::PageMarg(TField AField) const { return WebLayout() ? FMargWeb : Own(AField); }

double TZEQSEP::PageWidth() const { return WebLayout() ? FDOP->ScreenWidth : Own(&TZEQSEP::FPageWidth); }

double TZEQSEP::PageHeight() const { return WebLayout() ? FDOP->WebHeight : Own(&TZEQSEP::FPageHeight); }

int32_t TZEQSEP::PageCode() const {
  const TZEQSEP* s = this;
  for (int depth = 0; s && depth < kMaxMasterChain; s = s->FMasterSEP, ++depth)
    if (s->FPageCode) return *s->FPageCode;
  return 0;
}

bool TZEQSEP::Landscape() const { return FPageWidth && FPageHeight && *FPageWidth > *FPageHeight; }

void TZEQSEP::SetLandscape(bool AValue) {
  // A page of 600 by 800 set to landscape becomes 800 by 600; asking again changes nothing, since
  // Landscape is then already true.
  if (AValue != Landscape()) std::swap(FPageWidth, FPageHeight);
}

// Zero is a set value, so the master's margins no longer show through.
void TZEQSEP::ZeroMargs() { FMargLeft = FMargTop = FMargRight = FMargBottom = 0.0; }

void TZEQSEP::AddCols(int32_t ACount, double ASpace) {
  FCols.Clear();
  if (ACount < 2) return;
  const int32_t n = std::min(ACount, MaxSectionCols);
  // With a client width of 500, three columns and a space of 10, each gets (500 - 20) / 3 = 160.
  // The last column stores the space too, but it takes no width here.
  const double width = (ClientWidth() - (n - 1) * ASpace) / n;
  for (int32_t i = 0; i < n; ++i) FCols.Add(width, ASpace);
}

void TZEQSEP::Assign(const TZEQSEP& ASource) {
  if (&ASource == this) return;
  Type_ = ASource.Type_;
  FPageCode = ASource.FPageCode;
  FPageWidth = ASource.FPageWidth;
  FPageHeight = ASource.FPageHeight;
  FCols.Assign(ASource.FCols);
  FMargLeft = ASource.FMargLeft;
  FMargTop = ASource.FMargTop;
  FMargRight = ASource.FMargRight;
  FMargBottom = ASource.FMargBottom;
  FMargHeader = ASource.FMargHeader;
  FMargFooter = ASource.FMargFooter;
  FDOP = ASource.FDOP;
}

bool TZEQSEP::Equal(const TZEQSEP& AOther) const {
  // An unset value equals only another unset one, not a stored 0.
  return FCols.Equal(AOther.FCols) && Type_ == AOther.Type_ && FPageCode == AOther.FPageCode &&
         FPageWidth == AOther.FPageWidth && FPageHeight == AOther.FPageHeight && FMargLeft == AOther.FMargLeft &&
         FMargTop == AOther.FMargTop && FMargRight == AOther.FMargRight && FMargBottom == AOther.FMargBottom &&
         FMargHeader == AOther.FMargHeader && FMargFooter == AOther.FMargFooter && FGutter == AOther.FGutter;
}

void TZEQSEP::CheckValues() {
  auto page = [](std::optional<double>& v) {
    if (!v || !(*v >= 100.0))
      v = 100.0;  // unset, too small or not a number
    else if (*v > 300000.0)
      v = 300000.0;
  };
  // Page size comes first because it limits the margins and is dereferenced below: a width of 50
  // becomes 100, and a left margin of 80 is then cut to 50.
  page(FPageWidth);
  page(FPageHeight);
  auto marg = [](std::optional<double>& v, double AMax) {
    // std::clamp would hand a NaN straight through, so it is caught before.
    v = (!v || std::isnan(*v)) ? 0.0 : std::clamp(*v, 0.0, AMax);
  };
  marg(FMargLeft, *FPageWidth / 2);
  marg(FMargRight, *FPageWidth / 2);
  marg(FMargTop, *FPageHeight / 2);
  marg(FMargBottom, *FPageHeight / 2);
  marg(FMargHeader, *FPageHeight / 2);
  marg(FMargFooter, *FPageHeight / 2);
}

// ---- settings ------------------------------------------------------------------

void TZEQDOPProtection::Clear() {
  Editing = adpeNone;
  Enforcement = false;
  CryptProviderType.clear();
  CryptAlgorithmClass.clear();
  CryptAlgorithmType.clear();
  CryptAlgorithmSid.clear();
  CryptSpinCount = 0;
  Hash.clear();
  Salt.clear();
}

void TZEQDOPProtection::Protect(TZEQDOPProtectionEditing AEditing) {
  Clear();
  Editing = AEditing;
}

void TZEQDOPProtection::SetFormEnabled(bool AValue) {
  if (AValue) {
    Editing = adpeForms;
    Enforcement = true;
  } else if (Editing == adpeForms) {
    // Editing stays at adpeForms; a document in another mode is left as it is.
    Enforcement = false;
  }
}

void TZEQDOP::SetTabWidth(double AValue) {
  // A NaN fails this test too, so the old width stays.
  if (AValue > 0.0) FTabWidth = AValue;
}

void TZEQDOP::Clear() {
  IsPrinting = false;
  Color = 0xFFFFFF;
  FTabWidth = 65.2;
  FDefTab.Position = 0.0;
  FDefTab.Alignment = atsaLeft;
  FDefTab.Leader = atslNone;
  FProtection.Clear();
  HyperlinkMode = adhsmCtrl;
  ShowTableOutline = false;
  FInterpageSpace = 20.0;
  WebLayout = false;
  ScreenWidth = 0.0;
  WebHeight = 0.0;
  DefaultHdrsFtrs = false;
  TrackRevisions = false;
  EvenHeaders = false;
}

// ---- document properties -------------------------------------------------------

void TZEQDocumentProperties::Clear() {
  for (std::u16string* s : {&Title, &Author, &LastModifiedBy, &Revision, &Template, &Company, &Comment, &Tags,
                            &Subject, &Categories, &Status, &HyperlinkBase, &Application, &AppVersion, &Filename})
    s->clear();
  LastPrinted = 0.0;
  // One clock reading serves both, so the two times start out equal.
  Created = LastModified = zeq::NowDateTime();
}
