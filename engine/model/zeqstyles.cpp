/*
 * Keeps a document's style sheet: paragraph, character, table and numbering styles found by id,
 * with the master records their property sets are built on. Styles refer to each other as base,
 * link or next style, and base and link are checked for loops before they are set. Copying from
 * another sheet has two stages: Register enters an empty copy under its id and queues it with its
 * source, then Drain fills the queued copies. Filling a copy looks up its references by id and may
 * queue further styles, which the same Drain reaches later.
 */
#include "model/zeqstyles.h"

#include <string>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"

// ---- TZEQStyle -------------------------------------------------------------------

namespace {

// Whether following ANext from AStart reaches ATarget within the chain
// bound; a chain longer than the bound counts as reaching it.
template <class F>
bool ChainReaches(const TZEQStyle* AStart, const TZEQStyle* ATarget, F&& ANext) {
  int steps = 0;
  for (const TZEQStyle* s = AStart; s; s = ANext(s)) {
    // The target is tested before stepping on, so a start equal to the target counts at once and a
    // style can not refer to itself. The step count also ends a walk through a loop that does not
    // contain the target.
    if (s == ATarget || ++steps > zeq::MaxStyleChain) return true;
  }
  return false;
}

}  // namespace

bool TZEQStyle::SetBasedOn(TZEQStyle* AStyle) {
  // If B is based on A, basing A on B walks from B to A and is refused; the old base then stays. A
  // null style skips the check and removes the base.
  if (AStyle && ChainReaches(AStyle, this, [](const TZEQStyle* s) { return s->FBasedOn; })) {
    ReportCycle(u"based on", AStyle);
    return false;
  }
  FBasedOn = AStyle;
  return true;
}

void TZEQStyle::ReportCycle(std::u16string_view AWhat, const TZEQStyle* ATarget) const {
  // A style outside a sheet, or a sheet without an error sink, refuses silently; the caller still
  // sees false.
  if (!FStyles || !FStyles->Errors) return;
  std::u16string text = u"Style \"" + FId + u"\" can not be ";
  text += AWhat;
  text += u" \"" + ATarget->FId + u"\": the chain would lead back to it";
  FStyles->Errors->Warning(text, ZEQStyleCycleWarning);
}

void TZEQStyle::Assign(const TZEQStyle& AStyle, TZEQStyles* /*AStyles*/) {
  if (AStyle.FBasedOn) {
    // The base is this sheet's style with the same id, copied in if there is none. A pointer to
    // the source's own base would tie the two sheets together.
    TZEQStyle* base = FStyles ? FStyles->AddIfNotHas(AStyle.FBasedOn) : nullptr;
    // A base that can not be found or would close a loop leaves the style without one, not with
    // its earlier base.
    if (!base || !SetBasedOn(base)) FBasedOn = nullptr;
  }
  FDefault = AStyle.FDefault;
  Priority = AStyle.Priority;
  Hidden = AStyle.Hidden;
  // AssignContent casts the source to its own class without a test, so this comparison is what
  // makes the cast valid. With different types only the common fields above are taken.
  if (AStyle.Type_() == Type_()) AssignContent(AStyle);
}

TZEQParaStyle* TZEQStyle::AsPara() { return Type_() == astPara ? static_cast<TZEQParaStyle*>(this) : nullptr; }
TZEQCharStyle* TZEQStyle::AsChar() { return Type_() == astCharRun ? static_cast<TZEQCharStyle*>(this) : nullptr; }
TZEQTableStyle* TZEQStyle::AsTable() { return Type_() == astTable ? static_cast<TZEQTableStyle*>(this) : nullptr; }
TZEQNumberingStyle* TZEQStyle::AsNumbering() {
  return Type_() == astNumbering ? static_cast<TZEQNumberingStyle*>(this) : nullptr;
}

// ---- style classes ------------------------------------------------------------------

TZEQParaStyle::TZEQParaStyle(TZEQStyles* AStyles)
    : TZEQStyle(AStyles),
      FPAPX(std::make_unique<TZEQPAPX>(AStyles ? AStyles->MasterPAP() : nullptr)),
      FCHPX(std::make_unique<TZEQCHPX>(AStyles ? AStyles->MasterCHP() : nullptr)) {}

TZEQParaStyle::~TZEQParaStyle() = default;

std::unique_ptr<TZEQStyle> TZEQParaStyle::CreateSame() const { return std::make_unique<TZEQParaStyle>(Styles()); }

bool TZEQParaStyle::SetLink(TZEQStyle* AStyle) {
  // Only paragraph styles carry a link, so the walk ends at a style of another type.
  auto next = [](const TZEQStyle* s) -> const TZEQStyle* {
    return s->Type_() == astPara ? static_cast<const TZEQParaStyle*>(s)->FLink : nullptr;
  };
  if (AStyle && ChainReaches(AStyle, this, next)) {
    ReportCycle(u"linked to", AStyle);
    return false;
  }
  FLink = AStyle;
  return true;
}

void TZEQParaStyle::AssignContent(const TZEQStyle& AStyle) {
  const auto& src = static_cast<const TZEQParaStyle&>(AStyle);
  TZEQStyles* sheet = Styles();
  // Next is not checked for loops, as a style may well be followed by itself. The copy is entered
  // before it is filled, so such a reference already finds a style with that id.
  if (src.Next && sheet) Next = sheet->AddIfNotHas(src.Next);
  if (src.FLink && sheet) {
    TZEQStyle* link = sheet->AddIfNotHas(src.FLink);
    if (!link || !SetLink(link)) FLink = nullptr;
  }
  FPAPX->Assign(src.FPAPX.get(), sheet);
  FCHPX->Assign(src.FCHPX.get(), sheet);
}

TZEQCharStyle::TZEQCharStyle(TZEQStyles* AStyles)
    : TZEQStyle(AStyles), FCHPX(std::make_unique<TZEQCHPX>(AStyles ? AStyles->MasterCHP() : nullptr)) {}

TZEQCharStyle::~TZEQCharStyle() = default;

std::unique_ptr<TZEQStyle> TZEQCharStyle::CreateSame() const { return std::make_unique<TZEQCharStyle>(Styles()); }

void TZEQCharStyle::AssignContent(const TZEQStyle& AStyle) {
  FCHPX->Assign(static_cast<const TZEQCharStyle&>(AStyle).FCHPX.get(), Styles());
}

TZEQTableStyle::TZEQTableStyle(TZEQStyles* AStyles)
    : TZEQStyle(AStyles),
      FCHPX(std::make_unique<TZEQCHPX>(AStyles ? AStyles->MasterCHP() : nullptr)),
      FPAPX(std::make_unique<TZEQPAPX>(AStyles ? AStyles->MasterPAP() : nullptr)),
      FTAPX(std::make_unique<TZEQTAPX>(AStyles ? AStyles->MasterTAP() : nullptr)) {}

TZEQTableStyle::~TZEQTableStyle() = default;

std::unique_ptr<TZEQStyle> TZEQTableStyle::CreateSame() const { return std::make_unique<TZEQTableStyle>(Styles()); }

TZEQTableStyleProps* TZEQTableStyle::AddProps() {
  // Made on first request; later calls return the same object.
  if (!FProps) FProps = std::make_unique<TZEQTableStyleProps>();
  return FProps.get();
}

TZEQTableCellProps* TZEQTableStyle::AddCellProps() {
  if (!FCellProps) FCellProps = std::make_unique<TZEQTableCellProps>();
  return FCellProps.get();
}

void TZEQTableStyle::AssignContent(const TZEQStyle& AStyle) {
  const auto& src = static_cast<const TZEQTableStyle&>(AStyle);
  FPAPX->Assign(src.FPAPX.get(), Styles());
  FTAPX->Assign(src.FTAPX.get(), Styles());
}

std::unique_ptr<TZEQStyle> TZEQNumberingStyle::CreateSame() const {
  return std::make_unique<TZEQNumberingStyle>(Styles());
}

std::unique_ptr<TZEQStyle> CreateStyle(TZEQStyleType AType, TZEQStyles* AStyles) {
  switch (AType) {
    case astPara: return std::make_unique<TZEQParaStyle>(AStyles);
    case astCharRun: return std::make_unique<TZEQCharStyle>(AStyles);
    case astTable: return std::make_unique<TZEQTableStyle>(AStyles);
    case astNumbering: break;
  }
  // Numbering leaves the switch to end here, so the function returns a style on every path.
  return std::make_unique<TZEQNumberingStyle>(AStyles);
}

// ---- conditional table sets ------------------------------------------------------------

TZEQTableStyleProp::~TZEQTableStyleProp() = default;

TZEQPAPX* TZEQTableStyleProp::AddPAPX(TZEQPAP* AMaster) {
  // AMaster counts only on the call that creates the set; later calls ignore it.
  if (!FPAPX) FPAPX = std::make_unique<TZEQPAPX>(AMaster);
  return FPAPX.get();
}

TZEQCHPX* TZEQTableStyleProp::AddCHPX(TZEQCHP* AMaster) {
  if (!FCHPX) FCHPX = std::make_unique<TZEQCHPX>(AMaster);
  return FCHPX.get();
}

TZEQTAPX* TZEQTableStyleProp::AddTAPX(TZEQTAP* AMaster) {
  if (!FTAPX) FTAPX = std::make_unique<TZEQTAPX>(AMaster);
  return FTAPX.get();
}

TZEQTableCellProps* TZEQTableStyleProp::AddCellProps() {
  if (!FCellProps) FCellProps = std::make_unique<TZEQTableCellProps>();
  return FCellProps.get();
}

TZEQTableStyleProp* TZEQTableStyleProps::Add(TZEQTableStylePropsType AType) {
  // Each entry is its own heap object, so the returned pointer stays good when the list grows. A
  // type added twice gives two entries.
  return FItems.emplace_back(std::make_unique<TZEQTableStyleProp>(AType)).get();
}

TZEQTableStyleProp* TZEQTableStyleProps::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count())
    throw zeq::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
  return FItems[static_cast<size_t>(AIndex)].get();
}

// ---- TZEQStyles --------------------------------------------------------------------

TZEQStyles::TZEQStyles()
    : FMasterTAP(std::make_unique<TZEQTAP>()),
      FMasterPAP(std::make_unique<TZEQPAP>()),
      FMasterCHP(std::make_unique<TZEQCHP>()) {}

TZEQStyles::~TZEQStyles() {
  // The styles go while the master records handed to their property sets still exist.
  FItems.Clear();
  FMasterTAP->Style = nullptr;
}

void TZEQStyles::Clear() {
  FItems.Clear();
  // The masters are cleared in place and stay the same objects, so pointers to them remain valid.
  FMasterTAP->Clear();
  FMasterPAP->Clear();
  FMasterCHP->Clear();
}

TZEQStyle* TZEQStyles::GetStyle(int32_t AIndex) const {
  TZEQStyle* s = FItems.At(AIndex);
  if (!s) throw zeq::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
  return s;
}

std::vector<std::pair<std::u16string, TZEQStyle*>> TZEQStyles::GetAllStyles() const {
  std::vector<std::pair<std::u16string, TZEQStyle*>> all;
  all.reserve(static_cast<size_t>(Count()));
  // The ids are copies, but the styles still belong to the sheet.
  FItems.ForEach([&](TZEQStyle* s) { all.emplace_back(s->Id(), s); });
  return all;
}

TZEQStyle* TZEQStyles::Enter(std::unique_ptr<TZEQStyle> AStyle, std::u16string_view AId,
                             std::u16string_view AName) {
  // The id is stored in the style as well as used as the list key; lookups by Id, as in
  // AddIfNotHas, need the two to agree.
  AStyle->FId = std::u16string(AId);
  AStyle->Name = std::u16string(AName);
  return FItems.Add(AId, std::move(AStyle));
}

TZEQStyle* TZEQStyles::Add(TZEQStyleType AType, std::u16string_view AId, std::u16string_view AName) {
  return Enter(CreateStyle(AType, this), AId, AName);
}

TZEQStyle* TZEQStyles::AddPara(std::u16string_view AId, std::u16string_view AName) { return Add(astPara, AId, AName); }
TZEQStyle* TZEQStyles::AddChar(std::u16string_view AId, std::u16string_view AName) {
  return Add(astCharRun, AId, AName);
}
TZEQStyle* TZEQStyles::AddTable(std::u16string_view AId, std::u16string_view AName) {
  return Add(astTable, AId, AName);
}
TZEQStyle* TZEQStyles::AddNumbering(std::u16string_view AId, std::u16string_view AName) {
  return Add(astNumbering, AId, AName);
}

std::u16string TZEQStyles::UniqueId(std::u16string_view AName) const {
  // Word's own scheme for a few repeats; past that a counter, so a file that
  // repeats one name thousands of times does not grow its ids without end.
  constexpr int kMaxOnes = 16;
  std::u16string id(AName);
  // With "Head" and "Head1" taken, the result is "Head11".
  for (int i = 0; i < kMaxOnes && Find(id); ++i) id += u'1';
  // The loop can also end because 16 ones were added, with the last id still untested.
  if (!Find(id)) return id;
  // In a sheet of 40 styles the first try is "Head_42". Starting from the count skips numbers that
  // earlier repeats probably used, and the loop ends because the sheet is finite.
  for (int64_t n = Count() + 2;; ++n) {
    id = std::u16string(AName) + u'_' + zeq::FormatInt(n);
    if (!Find(id)) return id;
  }
}

TZEQParaStyle* TZEQStyles::AddPara(std::u16string_view AName) {
  // The cast holds because CreateStyle makes a TZEQParaStyle for astPara; the other overloads by
  // name rely on the same pairing.
  return static_cast<TZEQParaStyle*>(Add(astPara, UniqueId(AName), AName));
}
TZEQCharStyle* TZEQStyles::AddChar(std::u16string_view AName) {
  return static_cast<TZEQCharStyle*>(Add(astCharRun, UniqueId(AName), AName));
}
TZEQTableStyle* TZEQStyles::AddTable(std::u16string_view AName) {
  return static_cast<TZEQTableStyle*>(Add(astTable, UniqueId(AName), AName));
}
TZEQNumberingStyle* TZEQStyles::AddNumbering(std::u16string_view AName) {
  return static_cast<TZEQNumberingStyle*>(Add(astNumbering, UniqueId(AName), AName));
}

TZEQStyle* TZEQStyles::Register(const TZEQStyle& AStyle) {
  // A free id is kept. A taken one is replaced by an id built from the name, or from the old id
  // when the name is empty.
  const std::u16string id = Find(AStyle.Id()) ? UniqueId(AStyle.Name.empty() ? AStyle.Id() : AStyle.Name)
                                             : AStyle.Id();
  TZEQStyle* copy = Add(AStyle.Type_(), id, AStyle.Name);
  // The queue keeps a bare pointer to the source, which must live until Drain has run. Until then
  // the copy has only its type, id and name.
  FPending.emplace_back(copy, &AStyle);
  return copy;
}

void TZEQStyles::Drain() {
  // Copies made while a copy resolves its references only join the queue,
  // so long chains of references never nest calls.
  if (FDraining) return;
  FDraining = true;
  try {
    // Assign may append to the queue and move its storage, so the loop goes by index and reads the
    // size anew each time. For X based on Y based on Z, filling X queues Y and filling Y queues Z,
    // all from this one loop.
    for (size_t i = 0; i < FPending.size(); ++i) FPending[i].first->Assign(*FPending[i].second);
  } catch (...) {
    // Without this, sources that may be gone would stay queued, and a flag left set would turn
    // every later Drain into a no-op. Copies already entered stay in the sheet.
    FPending.clear();
    FDraining = false;
    throw;
  }
  FPending.clear();
  FDraining = false;
}

TZEQStyle* TZEQStyles::AddCopy(const TZEQStyle& AStyle) {
  TZEQStyle* copy = Register(AStyle);
  // When called while a Drain is running this returns at once, and the copy is filled later by the
  // outer loop. Callers inside Assign may keep the pointer but can not yet rely on its contents.
  Drain();
  return copy;
}

TZEQStyle* TZEQStyles::AddIfNotHas(const TZEQStyle* AStyle, TZEQStyles* /*AStyles*/) {
  if (!AStyle) return nullptr;
  // The id alone decides: a style with the same id is used even if its type or formatting differs.
  if (TZEQStyle* same = Find(AStyle->Id())) return same;
  return AddCopy(*AStyle);
}

zeq::IPropStyle* TZEQStyles::AddStyleIfNotHas(zeq::IPropStyle* AStyle, zeq::IPropStyleSheet* /*ASource*/) {
  // Gives null for a null pointer as well as for another implementation of the interface.
  auto* style = dynamic_cast<TZEQStyle*>(AStyle);
  if (!style) return nullptr;
  return AddIfNotHas(style);
}

TZEQStyle* TZEQStyles::FindByName(std::u16string_view AName, TZEQStyleType AType) const {
  const std::u16string key = zeq::FoldCase(AName);
  TZEQStyle* found = nullptr;
  FItems.ForEach([&](TZEQStyle* s) {
    // ForEach runs through the whole list, so the test on found keeps the first match. Comparing
    // lengths first spares folding most names.
    if (!found && s->Type_() == AType && s->Name.size() == key.size() && zeq::FoldCase(s->Name) == key) found = s;
  });
  return found;
}

TZEQStyle* TZEQStyles::FindOfType(std::u16string_view AId, TZEQStyleType AType) const {
  TZEQStyle* s = Find(AId);
  return (s && s->Type_() == AType) ? s : nullptr;
}

TZEQStyle* TZEQStyles::DefaultOf(TZEQStyleType AType) const {
  TZEQStyle* first = nullptr;
  TZEQStyle* marked = nullptr;
  FItems.ForEach([&](TZEQStyle* s) {
    if (s->Type_() != AType) return;
    if (!first) first = s;
    if (!marked && s->FDefault) marked = s;
  });
  // Copies take over the default mark, so several styles of a type may carry it; the first one
  // visited wins. Without a mark the first style of the type serves, and null means there is none.
  return marked ? marked : first;
}

void TZEQStyles::SetDefault(TZEQStyle* AStyle) {
  if (!AStyle) return;
  const TZEQStyleType type = AStyle->Type_();
  FItems.ForEach([&](TZEQStyle* s) {
    if (s->Type_() == type) s->FDefault = false;
  });
  // Set after the loop, which clears the mark on this style too.
  AStyle->FDefault = true;
}

void TZEQStyles::Assign(const TZEQStyles& AStyles) {
  if (&AStyles == this) return;
  // Dropped before the styles are cleared, so the master does not keep a reference to one of them.
  FMasterTAP->Style = nullptr;
  FItems.Clear();
  // All styles are entered before any is filled. Filling one at a time would let a reference pull
  // in a later style early, and this loop would then enter it again under a changed id.
  AStyles.FItems.ForEach([&](TZEQStyle* s) { Register(*s); });
  Drain();
  // Runs once the copies exist, since it is given this sheet to work with.
  FMasterTAP->Assign(*AStyles.FMasterTAP, this);
  FMasterPAP->Assign(*AStyles.FMasterPAP);
  FMasterCHP->Assign(*AStyles.FMasterCHP);
  MajorFont = AStyles.MajorFont;
  MinorFont = AStyles.MinorFont;
}

void TZEQStyles::Append(const TZEQStyles& AStyles) {
  if (&AStyles == this) return;
  AStyles.FItems.ForEach([&](TZEQStyle* s) {
    // Names entered earlier in this pass count too, so of two source styles with the same name and
    // type only the first is taken. A skipped style can still be copied by Drain if an added one
    // refers to it and its id is not in this sheet.
    if (!FindByName(s->Name, s->Type_())) Register(*s);
  });
  Drain();
}
