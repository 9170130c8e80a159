/*
 * Implements the property values too large for a plain scalar: borders, tab stops, shading and
 * revision data. The polymorphic ones share one protocol: CreateEmpty makes an object of the same
 * dynamic type, Assign copies into it and Equal compares, the last two using a dynamic_cast so
 * that a foreign type is ignored or unequal. The four-sided border set works on raw pointers with
 * a bit mask recording which sides it adopted, and its changes of a side go through Drop. Revision
 * data can also carry the former character or paragraph properties, copied deeply over the same
 * master.
 */
#include "model/zeqdocprops.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "model/zeqchp.h"
#include "base/zeqcore.h"
#include "model/zeqpap.h"

namespace zeq {

// Returns days as a double with the time of day as the fraction, in UTC: 43200 seconds after the
// Unix epoch gives 25569.5.
TZEQDateTime NowDateTime() {
  using namespace std::chrono;
  const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
  return 25569.0 + seconds / 86400.0;  // 1970-01-01 is day 25569
}

}  // namespace zeq

// ---- TZEQDocPropBorder ---------------------------------------------------------

std::unique_ptr<TZEQDocPropOwnedObj> TZEQDocPropBorder::CreateEmpty() const {
  return std::make_unique<TZEQDocPropBorder>();
}

// Entry point for callers that hold only the base type; a source that is no border leaves this one
// unchanged.
void TZEQDocPropBorder::Assign(const TZEQDocPropOwnedObj& ASource) {
  if (auto* b = dynamic_cast<const TZEQDocPropBorder*>(&ASource)) Assign(*b);
}

void TZEQDocPropBorder::Assign(const TZEQDocPropBorder& ASource) {
  Width = ASource.Width;
  Color = ASource.Color;
  Style = ASource.Style;
  Space = ASource.Space;
}

// Width and Space are compared exactly, with no tolerance as tab positions have.
bool TZEQDocPropBorder::Equal(const TZEQDocPropOwnedObj& AOther) const {
  auto* b = dynamic_cast<const TZEQDocPropBorder*>(&AOther);
  return b && b->Width == Width && b->Color == Color && b->Style == Style && b->Space == Space;
}

// Uses ColorNone rather than 0, because 0 is black.
void TZEQDocPropBorder::Clear() { SetVals(0.0, zeq::ColorNone, stbNone, 0.0); }

void TZEQDocPropBorder::SetVals(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace) {
  Width = AWidth;
  Color = AColor;
  Style = AStyle;
  Space = ASpace;
}

void TZEQDocPropBorder::GetDebugList(std::u16string_view ACaption, std::vector<std::u16string>& ALines,
                                     std::u16string_view AIndent) const {
  const std::u16string indent(AIndent);
  ALines.push_back(indent + u"*** " + std::u16string(ACaption) + u" ***");
  ALines.push_back(indent + u"  Width: " + zeq::FormatFixed(Width, 1));
  ALines.push_back(indent + u"  Color: " + zeq::FormatHex(Color, 8));
  ALines.push_back(indent + u"  Style: " + std::u16string(TST_BorderDisplayName(Style)));
  ALines.push_back(indent + u"  Space: " + zeq::FormatFixed(Space, 1));
}

// ---- TZEQDocPropBorders --------------------------------------------------------

TZEQDocPropBorders::TZEQDocPropBorders(bool AOwnsBorders, bool ADestroyBorders)
    : FOwnsBr(AOwnsBorders), FDestroyBr(ADestroyBorders) {
  // Only the constructor fills all four sides; after Clear or Assign even an owning set can have
  // null sides.
  if (FOwnsBr) AddAll();
}

TZEQDocPropBorders::~TZEQDocPropBorders() { Clear(); }

// Empties one side. Ownership is read before its bit is cleared, and the slot is nulled before the
// delete, so the set never points at a freed border. With mask 1111, dropping side 2 leaves 1011.
void TZEQDocPropBorders::Drop(TSide ASide) {
  TZEQDocPropBorder* old = FSides[ASide];
  const bool owned = Owned(ASide);
  FSides[ASide] = nullptr;
  FOwned = uint8_t(FOwned & ~(1u << ASide));
  if (owned) delete old;
}

// Stores the pointer without setting the ownership bit, unlike Adopt. The early return matters:
// setting the same border again would otherwise let Drop delete an owned border and then store the
// dangling pointer.
void TZEQDocPropBorders::Set(TSide ASide, TZEQDocPropBorder* ABorder) {
  if (FSides[ASide] == ABorder) return;
  Drop(ASide);
  FSides[ASide] = ABorder;
}

TZEQDocPropBorder* TZEQDocPropBorders::Adopt(TSide ASide, std::unique_ptr<TZEQDocPropBorder> ABorder) {
  // Handing back a border the set already owns must not reach Drop, which would delete it while
  // ABorder still points to it. Releasing the pointer leaves one owner.
  if (ABorder && ABorder.get() == FSides[ASide] && Owned(ASide)) {
    (void)ABorder.release();  // already ours
    return FSides[ASide];
  }
  Drop(ASide);
  FSides[ASide] = ABorder.release();
  // Adopting null just empties the side, so no ownership bit is set.
  if (FSides[ASide]) FOwned = uint8_t(FOwned | (1u << ASide));
  return FSides[ASide];
}

void TZEQDocPropBorders::Clear() {
  for (int i = 0; i < 4; ++i) Drop(static_cast<TSide>(i));
}

void TZEQDocPropBorders::Assign(const TZEQDocPropBorders& ASource) {
  // Without this check, Clear would empty the source before it is copied.
  if (&ASource == this) return;
  Clear();
  for (int i = 0; i < 4; ++i)
    if (const TZEQDocPropBorder* b = ASource.FSides[i]) Add(static_cast<TSide>(i))->Assign(*b);
}

// An existing border is returned as it is, borrowed or owned, so writing through the result can
// change an object shared with others.
TZEQDocPropBorder* TZEQDocPropBorders::Add(TSide ASide) {
  if (FSides[ASide]) return FSides[ASide];
  return Adopt(ASide, std::make_unique<TZEQDocPropBorder>());
}

void TZEQDocPropBorders::AddAll() {
  for (int i = 0; i < 4; ++i) Add(static_cast<TSide>(i));
}

bool TZEQDocPropBorders::Assigned() const {
  return std::any_of(std::begin(FSides), std::end(FSides), [](const TZEQDocPropBorder* s) { return s != nullptr; });
}

bool TZEQDocPropBorders::AllAssigned() const {
  return std::all_of(std::begin(FSides), std::end(FSides), [](const TZEQDocPropBorder* s) { return s != nullptr; });
}

// A missing side makes the result false, even when all four are missing. Comparing the left side
// with the other three is enough because border equality is exact.
bool TZEQDocPropBorders::AllEqual() const {
  if (!AllAssigned()) return false;
  const TZEQDocPropBorder& l = *Left();
  return l.Equal(*Top()) && l.Equal(*Right()) && l.Equal(*Bottom());
}

// Removes sides whose style is stbNil; a side with stbNone stays assigned.
void TZEQDocPropBorders::DeleteNil() {
  for (int i = 0; i < 4; ++i)
    if (FSides[i] && FSides[i]->Style == stbNil) Set(static_cast<TSide>(i), nullptr);
}

// ---- tab stops -----------------------------------------------------------------

void TZEQTabStop::Assign(const TZEQTabStop& ASource) {
  Position = ASource.Position;
  Alignment = ASource.Alignment;
  Leader = ASource.Leader;
}

bool TZEQTabStop::Equal(const TZEQTabStop& AOther) const {
  return std::fabs(Position - AOther.Position) <= TabStopTolerance && Alignment == AOther.Alignment &&
         Leader == AOther.Leader;
}

namespace {

// Strict order by exact position; NaN sorts last so the order stays strict.
bool PositionLess(double A, double B) {
  // A NaN is never less than anything, and two NaNs count as equivalent; plain < would break the
  // ordering that the sort and the binary search need.
  if (std::isnan(A)) return false;
  if (std::isnan(B)) return true;
  return A < B;
}

}  // namespace

std::unique_ptr<TZEQDocPropOwnedObj> TZEQTabStops::CreateEmpty() const { return std::make_unique<TZEQTabStops>(); }

void TZEQTabStops::Assign(const TZEQDocPropOwnedObj& ASource) {
  auto* src = dynamic_cast<const TZEQTabStops*>(&ASource);
  // Assigning a list to itself would clear the items about to be copied.
  if (!src || src == this) return;
  FItems.clear();
  FItems.reserve(src->FItems.size());
  for (const auto& stop : src->FItems) Add(*stop);
  Sort();  // as adding each sorted in
}

TZEQTabStop* TZEQTabStops::Add(double APosition, TZEQTabStopAlignment AAlignment, TZEQTabStopLeader ALeader) {
  auto stop = std::make_unique<TZEQTabStop>(this);
  stop->Position = APosition;
  stop->Alignment = AAlignment;
  stop->Leader = ALeader;
  TZEQTabStop* raw = stop.get();
  // The single-stop copy and Insert can leave the list out of order, and upper_bound needs a
  // sorted range, so this is checked first. A new stop goes after equal positions: adding 72 to
  // 36, 72, 90 puts it at index 2.
  const bool sorted = std::is_sorted(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    return PositionLess(a->Position, b->Position);
  });
  if (sorted) {
    // Same result as appending and sorting stably, without the sort.
    auto pos = std::upper_bound(FItems.begin(), FItems.end(), APosition,
                                [](double p, const auto& s) { return PositionLess(p, s->Position); });
    FItems.insert(pos, std::move(stop));
  } else {
    FItems.push_back(std::move(stop));
    Sort();
  }
  // Still valid after the insert or sort, which move the owning pointers and not the stops
  // themselves.
  return raw;
}

// Appends without sorting; a caller that needs order must call Sort, as Assign does after its
// loop.
TZEQTabStop* TZEQTabStops::Add(const TZEQTabStop& AStop) {
  FItems.push_back(std::make_unique<TZEQTabStop>(this));
  FItems.back()->Assign(AStop);
  return FItems.back().get();
}

void TZEQTabStops::Add(const std::vector<double>& APositions) {
  FItems.reserve(FItems.size() + APositions.size());
  for (double p : APositions) {
    FItems.push_back(std::make_unique<TZEQTabStop>(this));
    FItems.back()->Position = p;
  }
  Sort();  // as adding each sorted in
}

// Clamps the index instead of failing: with three stops, -5 inserts at 0 and 99 at 3. The new stop
// keeps its default position and the list is not sorted.
TZEQTabStop* TZEQTabStops::Insert(int32_t AIndex) {
  const auto i = static_cast<size_t>(std::clamp<int64_t>(AIndex, 0, static_cast<int64_t>(FItems.size())));
  return FItems.insert(FItems.begin() + static_cast<ptrdiff_t>(i), std::make_unique<TZEQTabStop>(this))->get();
}

// Returns the first stop within the tolerance, or -1. A NaN position never matches.
int32_t TZEQTabStops::Find(double APosition) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (std::fabs(FItems[i]->Position - APosition) <= TabStopTolerance) return static_cast<int32_t>(i);
  return -1;
}

void TZEQTabStops::Delete(int32_t AIndex) {
  if (AIndex >= 0 && AIndex < Count()) FItems.erase(FItems.begin() + AIndex);
}

TZEQTabStop* TZEQTabStops::GetItems(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FItems[static_cast<size_t>(AIndex)].get() : nullptr;
}

void TZEQTabStops::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const auto& a, const auto& b) { return PositionLess(a->Position, b->Position); });
}

// ---- shading -------------------------------------------------------------------

std::unique_ptr<TZEQDocPropOwnedObj> TZEQPAPXShade::CreateEmpty() const { return std::make_unique<TZEQPAPXShade>(); }

void TZEQPAPXShade::Assign(const TZEQDocPropOwnedObj& ASource) {
  if (auto* s = dynamic_cast<const TZEQPAPXShade*>(&ASource)) {
    Pattern = s->Pattern;
    Color = s->Color;
    Fill = s->Fill;
  }
}

bool TZEQPAPXShade::Equal(const TZEQDocPropOwnedObj& AOther) const {
  auto* s = dynamic_cast<const TZEQPAPXShade*>(&AOther);
  return s && s->Pattern == Pattern && s->Color == Color && s->Fill == Fill;
}

// ---- revision data -------------------------------------------------------------

TZEQRevisionData::~TZEQRevisionData() {
  // Runs in the base destructor, when any derived part, such as the former properties, is already
  // destroyed; the handler may use only the base fields.
  if (OnDeleted) {
    // Moved out first: a handler that frees its registry entry cannot re-enter.
    auto handler = std::move(OnDeleted);
    handler(*this);
  }
}

std::unique_ptr<TZEQDocPropOwnedObj> TZEQRevisionData::CreateEmpty() const {
  return std::make_unique<TZEQRevisionData>();
}

// OnDeleted is not copied, so a copy does not notify the handler registered on its source.
void TZEQRevisionData::Assign(const TZEQDocPropOwnedObj& ASource) {
  auto* r = dynamic_cast<const TZEQRevisionData*>(&ASource);
  if (!r || r == this) return;
  Id = r->Id;
  Date = r->Date;
  Author = r->Author;
  RevType = r->RevType;
  Object_ = r->Object_;
  Color = r->Color;
  Enabled = r->Enabled;
}

// Date, Color, Object_ and Enabled do not count.
bool TZEQRevisionData::Equal(const TZEQDocPropOwnedObj& AOther) const {
  auto* r = dynamic_cast<const TZEQRevisionData*>(&AOther);
  return r && r->Id == Id && r->RevType == RevType && r->Author == Author;
}

std::unique_ptr<TZEQRevisionData> TZEQRevisionData::Clone() const {
  // CreateEmpty is virtual, so cloning through the base type keeps the derived type and its former
  // properties.
  std::unique_ptr<TZEQDocPropOwnedObj> copy = CreateEmpty();
  copy->Assign(*this);
  return std::unique_ptr<TZEQRevisionData>(static_cast<TZEQRevisionData*>(copy.release()));
}

bool TZEQRevisionData::SameSession(const TZEQRevisionData& AOther) const {
  return Id == -1 && AOther.Id == -1 && RevType == AOther.RevType && Author == AOther.Author;
}

bool TZEQRevisionData::CanCombine(const TZEQRevisionData& AOther) const {
  // Equal is virtual, so formatting revisions must also agree in their former properties here,
  // which SameSession does not require.
  return Id == -1 && AOther.Id == -1 && Equal(AOther);
}

namespace {

// Makes ADst a copy of ASrc (none when ASrc is none), over ASrc's master.
template <class L, class M>
void CopyFormer(std::unique_ptr<L>& ADst, const L* ASrc, M* AMaster) {
  if (!ASrc) {
    ADst.reset();
    return;
  }
  // A new list replaces the old one, so pointers obtained earlier from the destination are invalid
  // afterwards.
  ADst = std::make_unique<L>(AMaster);
  ADst->Assign(ASrc);
}

}  // namespace

TZEQRevisionDataCHPX::TZEQRevisionDataCHPX() = default;
TZEQRevisionDataCHPX::~TZEQRevisionDataCHPX() = default;

TZEQCHPX* TZEQRevisionDataCHPX::AddCHPX(TZEQCHP* AMaster) {
  // Only the first call uses AMaster; later calls return the existing list over its original
  // master.
  if (!FCHPX) FCHPX = std::make_unique<TZEQCHPX>(AMaster);
  return FCHPX.get();
}

std::unique_ptr<TZEQDocPropOwnedObj> TZEQRevisionDataCHPX::CreateEmpty() const {
  return std::make_unique<TZEQRevisionDataCHPX>();
}

void TZEQRevisionDataCHPX::Assign(const TZEQDocPropOwnedObj& ASource) {
  if (&ASource == this) return;
  TZEQRevisionData::Assign(ASource);
  auto* r = dynamic_cast<const TZEQRevisionDataCHPX*>(&ASource);
  // A source without character data updates only the base fields and leaves FCHPX as it was.
  if (r) CopyFormer(FCHPX, r->FCHPX.get(), r->FCHPX ? r->FCHPX->CHP() : nullptr);
}

bool TZEQRevisionDataCHPX::Equal(const TZEQDocPropOwnedObj& AOther) const {
  if (&AOther == this) return true;
  if (!TZEQRevisionData::Equal(AOther)) return false;
  auto* r = dynamic_cast<const TZEQRevisionDataCHPX*>(&AOther);
  if (!r) return false;
  // Former properties that hold nothing are none.
  const bool none = !FCHPX || FCHPX->Count() == 0;
  const bool otherNone = !r->FCHPX || r->FCHPX->Count() == 0;
  // A null list equals an empty one, but neither equals a list with one item.
  if (none || otherNone) return none && otherNone;
  return FCHPX->Equal(r->FCHPX.get());
}

TZEQRevisionDataPAPX::TZEQRevisionDataPAPX() = default;
TZEQRevisionDataPAPX::~TZEQRevisionDataPAPX() = default;

TZEQPAPX* TZEQRevisionDataPAPX::AddPAPX(TZEQPAP* AMaster) {
  if (!FPAPX) FPAPX = std::make_unique<TZEQPAPX>(AMaster);
  return FPAPX.get();
}

std::unique_ptr<TZEQDocPropOwnedObj> TZEQRevisionDataPAPX::CreateEmpty() const {
  return std::make_unique<TZEQRevisionDataPAPX>();
}

void TZEQRevisionDataPAPX::Assign(const TZEQDocPropOwnedObj& ASource) {
  if (&ASource == this) return;
  TZEQRevisionData::Assign(ASource);
  auto* r = dynamic_cast<const TZEQRevisionDataPAPX*>(&ASource);
  // The copy reads through the source's paragraph master, so that master must outlive this
  // revision too.
  if (r) CopyFormer(FPAPX, r->FPAPX.get(), r->FPAPX ? r->FPAPX->PAP() : nullptr);
}
