/*
 * Turns field instructions into typed field objects, keeps hyperlink targets searchable by address
 * and id, and links complex fields, bookmarks, comments and permissions to the lists that register
 * them. An instruction enters through CreateFieldFromInstr, which picks the class and type; the
 * constructors then split off names, formulas and format masks. Hyperlinks belong to their list,
 * whereas the bookmark and complex field registries hold plain pointers to objects owned
 * elsewhere. Such an object therefore carries a back pointer, and its destructor calls Forget so
 * that the registry is not left pointing at freed memory.
 */
#include "model/zeqfields.h"

#include <array>
#include <string>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "model/zeqdocprops.h"

namespace {

[[noreturn]] void IndexError(int32_t AIndex) {
  throw zeq::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
}

// Outer blanks and control characters removed (everything up to U+0020).
std::u16string_view Trim(std::u16string_view AText) {
  // For " AB " b stops at 1 and e at 3, giving "AB"; blank text leaves b equal to e and gives an
  // empty view. The result points into the argument and must not outlive it.
  size_t b = 0, e = AText.size();
  while (b < e && AText[b] <= u' ') ++b;
  while (e > b && AText[e - 1] <= u' ') --e;
  return AText.substr(b, e - b);
}

std::u16string Trimmed(std::u16string_view AText) { return std::u16string(Trim(AText)); }

// The text before the first space (all of it when there is none) and the
// text after that space.
std::pair<std::u16string_view, std::u16string_view> FirstWord(std::u16string_view AText) {
  // Only U+0020 separates, and just one is consumed: "A  B" gives "A" and " B". Text with a
  // leading space gives an empty word, so callers trim first.
  const size_t sp = AText.find(u' ');
  if (sp == std::u16string_view::npos) return {AText, {}};
  return {AText.substr(0, sp), AText.substr(sp + 1)};
}

struct TFieldName {
  std::u16string_view Word;
  TZEQSimpleFieldType Type;
};
// Words are in capitals because SimpleFieldTypeOf compares them with an upper-cased word. Formula
// fields have no entry: CreateFieldFromInstr recognises them by their leading equals sign.
constexpr std::array<TFieldName, 9> kSimpleFields = {{
    {u"AUTHOR", asftAuthor},
    {u"AUTONUMLGL", asftAutonumLGL},
    {u"DATE", asftDate},
    {u"FILENAME", asftFilename},
    {u"MERGEFIELD", asftMergeField},
    {u"NUMPAGES", asftNumpages},
    {u"PAGE", asftPage},
    {u"REF", asftRef},
    {u"SAVEDATE", asftSaveDate},
}};

}  // namespace

// ---- hyperlink targets ----------------------------------------------------------------

void TZEQHyperlink::SetAddress(std::u16string_view AValue) {
  // The list's address index is keyed by a copy of this text, so the owner must hear of the change
  // or lookups would go on using the old key.
  FAddress = std::u16string(AValue);
  if (FOwner) FOwner->Changed();
}

void TZEQHyperlink::SetId(std::u16string_view AValue) {
  // The id and its index key, while a load reads (the entry's room is in its cost).
  if (FOwner) zeq::ChargeLoad(2 * zeq::TextHeapCost(AValue.size()));
  FId = std::u16string(AValue);
  if (FOwner) FOwner->Changed();
}

TZEQHyperlinks::~TZEQHyperlinks() = default;

TZEQHyperlink* TZEQHyperlinks::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) IndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

// Frees the links, so pointers obtained earlier from Add or the Find methods are invalid
// afterwards. Empty maps match an empty list, hence the index counts as current.
void TZEQHyperlinks::Clear() {
  FItems.clear();
  FByAddress.clear();
  FById.clear();
  FIndexed = true;
}

TZEQHyperlink* TZEQHyperlinks::Add(std::u16string_view AAddress, TZEQHyperlinkType ALinkType) {
  // While a load reads, each entry counts against its budget as it is made:
  // the entry, its index entries and its address twice (the entry's, the key).
  zeq::ChargeLoad(zeq::Limits::HyperlinkBytes + 2 * zeq::TextHeapCost(AAddress.size()));
  // The list stores owning pointers, so the returned link keeps its address when the vector grows.
  TZEQHyperlink* link = FItems.emplace_back(std::make_unique<TZEQHyperlink>(AAddress, ALinkType)).get();
  link->FOwner = this;
  // A current index is extended in place; a stale one is left for Reindex, which will pick this
  // link up along with the others.
  if (FIndexed) {
    FByAddress.emplace(link->FAddress, link);
    FById.emplace(link->FId, link);
  }
  return link;
}

void TZEQHyperlinks::Add(const std::vector<std::u16string>& AList) {
  for (const std::u16string& line : AList) {
    // The first semicolon splits id from address: "r1;a;b" gives id "r1" and address "a;b". A line
    // without one is an address alone.
    const size_t p = line.find(u';');
    TZEQHyperlink* link = Add(p == std::u16string::npos ? std::u16string_view(line)
                                                        : std::u16string_view(line).substr(p + 1),
                              ahtURL);
    // Set after Add, when the link has its owner: only then does SetId charge the load and report
    // the change to the list.
    if (p != std::u16string::npos) link->SetId(std::u16string_view(line).substr(0, p));
  }
}

// Matches on the address alone, so an existing link is returned whatever its link type.
TZEQHyperlink* TZEQHyperlinks::AddUniqueBookmark(std::u16string_view AAnchor) {
  if (TZEQHyperlink* link = FindByAddress(AAnchor)) return link;
  return Add(AAnchor, ahtBookmark);
}

// Rebuilds lazily, so a run of address or id changes costs one pass at the next lookup. The
// lookups are const yet may rewrite both maps here.
void TZEQHyperlinks::Reindex() const {
  if (FIndexed) return;
  FByAddress.clear();
  FById.clear();
  for (const auto& link : FItems) {
    FByAddress.emplace(link->FAddress, link.get());
    FById.emplace(link->FId, link.get());
  }
  FIndexed = true;
}

TZEQHyperlink* TZEQHyperlinks::FindByAddress(std::u16string_view AAddress) const {
  Reindex();
  auto it = FByAddress.find(std::u16string(AAddress));
  return it == FByAddress.end() ? nullptr : it->second;
}

TZEQHyperlink* TZEQHyperlinks::FindById(std::u16string_view AId) const {
  Reindex();
  auto it = FById.find(std::u16string(AId));
  return it == FById.end() ? nullptr : it->second;
}

// ---- simple and formula fields ------------------------------------------------------------

TZEQSimpleFieldType SimpleFieldTypeOf(std::u16string_view AWord) {
  const std::u16string word = zeq::UpperAscii(AWord);
  for (const TFieldName& f : kSimpleFields)
    if (f.Word == word) return f.Type;
  return asftUnknown;
}

// Expects trimmed text, since a leading space would make the keyword part of the name. For
// "MERGEFIELD City \* Upper" the rest is "City \* Upper", the backslash is at position 6 counted
// from 1, five characters are kept and trimming leaves "City". Without a space the name is empty.
std::u16string MergeFieldName(std::u16string_view AInstr) {
  const size_t sp = AInstr.find(u' ');
  std::u16string r = sp == std::u16string_view::npos ? std::u16string() : Trimmed(AInstr.substr(sp + 1));
  StripQuotes(r);
  const int32_t slash = PosOfCharOutsideQuotes(u'\\', r);
  if (slash > 0) r.resize(static_cast<size_t>(slash - 1));
  r = Trimmed(r);
  // Quotes around the name alone become the outermost characters only once the switches are cut
  // off, hence the second call.
  StripQuotes(r);
  return r;
}

TZEQSimpleField::TZEQSimpleField(std::u16string_view AInstr, TZEQSimpleFieldType AType) : FType(AType) {
  // The parameter start marks must be set before SetInstrText, which parses at once.
  FParams.FParamStart1 = u" ";
  FParams.FParamStart2 = u"\\";
  SetInstrText(Trim(AInstr));
  // The name is derived only here; a later SetInstrText changes neither Name nor the type.
  if (FType == asftMergeField) Name = MergeFieldName(FInstrText);
}

TZEQSimpleField::~TZEQSimpleField() = default;

void TZEQSimpleField::SetInstrText(std::u16string_view AValue) {
  FInstrText = std::u16string(AValue);
  // Parameters of the previous instruction must go before the new ones are parsed.
  FParams.Clear();
  FParams.AssignField(FInstrText);
}

void TZEQSimpleField::Assign(const TZEQSimpleField& AField) {
  if (&AField == this) return;
  FType = AField.FType;
  FInstrText = AField.FInstrText;
  Locked = AField.Locked;
  Name = AField.Name;
}

std::u16string TZEQSimpleField::AsText() const {
  switch (FType) {
    case asftUnknown: return FInstrText;
    case asftRef: return u"<<REF>>";
    case asftDate: {
      // Shows the current UTC day at each call, not a stored one. Month and day are padded to two
      // digits, so 3 becomes "03".
      const zeq::TDateTimeParts d = zeq::DecodeDateTime(zeq::NowDateTime());
      auto two = [](int32_t v) { return (v < 10 ? u"0" : u"") + zeq::FormatInt(v); };
      return zeq::FormatInt(d.Year) + u"-" + two(d.Month) + u"-" + two(d.Day);
    }
    default: return {};
  }
}

TZEQFormulaField::TZEQFormulaField(std::u16string_view AInstr) : TZEQSimpleField(AInstr, asftFormula) {
  const std::u16string& instr = InstrText();
  // For '=A1*2 \# "0.00"' p is 6: the formula becomes "=A1*2", equals sign included, and the text
  // from index 8 becomes the mask 0.00. Without the switch, Mask is left alone.
  const size_t p = instr.find(u"\\#");
  if (p == std::u16string::npos) {
    FFormula = instr;
    return;
  }
  FFormula = Trimmed(std::u16string_view(instr).substr(0, p));
  // The format may follow the switch with or without a blank.
  Mask = Trimmed(std::u16string_view(instr).substr(p + 2));
  StripQuotes(Mask);
}

TZEQFormulaField::~TZEQFormulaField() = default;

void TZEQFormulaField::SetFormula(std::u16string_view AValue) {
  // The stored bytes belong to the old formula, so SetPtgs has to be called after SetFormula, not
  // before it.
  FPtgs.clear();
  FFormula = std::u16string(AValue);
}

// Copies the bytes; a null pointer or a size of zero or less just empties the stored ones.
void TZEQFormulaField::SetPtgs(const uint8_t* APtgs, int32_t ASize) {
  FPtgs.clear();
  if (APtgs && ASize > 0) FPtgs.assign(APtgs, APtgs + ASize);
}

std::unique_ptr<TZEQSimpleField> CreateFieldFromInstr(std::u16string_view AInstr) {
  // The field, its code and the parameters parsed from it stay with the
  // model: a load counts them.
  zeq::ChargeLoad(zeq::Limits::FieldBytes + 3 * zeq::TextHeapCost(AInstr.size()));
  const std::u16string_view t = Trim(AInstr);
  // Tested before the word lookup because a formula such as "=A1" has no keyword. Empty text falls
  // through and becomes an asftUnknown field.
  if (!t.empty() && t.front() == u'=') return std::make_unique<TZEQFormulaField>(AInstr);
  return std::make_unique<TZEQSimpleField>(AInstr, SimpleFieldTypeOf(FirstWord(t).first));
}

// ---- complex fields ------------------------------------------------------------------------

std::u16string TZEQComplexFieldList::Text() const {
  // Result indexes Values; an index outside the list, as with any index into an empty one, yields
  // empty text.
  if (Result < 0 || static_cast<size_t>(Result) >= Values.size()) return {};
  return Values[static_cast<size_t>(Result)];
}

TZEQComplexField::TZEQComplexField(std::unique_ptr<TZEQFieldSelection> ASelection)
    : FSelection(std::move(ASelection)) {}

TZEQComplexField::~TZEQComplexField() {
  if (FRegistry) FRegistry->Forget(this);
}

void TZEQComplexField::SetType_(TZEQComplexFieldType AValue) {
  // Setting the same type again keeps the data already entered.
  if (AValue == FType) return;
  // FType and FData change together, which AsText, AsCheckBox and AsComboBox rely on. A form type
  // gets default data and its own instruction; other types hold no data and keep the instruction
  // they had.
  FData = std::monostate{};
  FType = AValue;
  switch (AValue) {
    case acftFormText:
      FData = TZEQComplexFieldText{};
      FInstrText = u" FORMTEXT ";
      break;
    case acftFormCheckBox:
      FData = TZEQComplexFieldCheckBox{};
      FInstrText = u" FORMCHECKBOX ";
      break;
    case acftFormList:
      FData = TZEQComplexFieldList{};
      FInstrText = u" FORMDROPDOWN ";
      break;
    default: break;
  }
}

void TZEQComplexField::SetInstrText(std::u16string_view AValue) {
  FInstrText = std::u16string(AValue);
  // t, word and rest are views into FInstrText. They outlast the SetType_ calls below because only
  // form types make it replace that string.
  const std::u16string_view t = Trim(FInstrText);
  const auto [word, rest] = FirstWord(t);
  const std::u16string w = zeq::UpperAscii(word);
  // Neither kind is a form type, so the instruction stays as stored.
  if (w == u"MERGEFIELD") {
    SetType_(acftMergeField);
    Name = MergeFieldName(t);
  } else if (w == u"HYPERLINK") {
    SetType_(acftHyperlink);
    // All text after the first space, with quotes and switches kept.
    Name = std::u16string(rest);
  }
}

TZEQComplexFieldText& TZEQComplexField::AsText() {
  // The reference returned stays usable until SetType_ switches to another type, which destroys
  // the data.
  if (FType != acftFormText) throw zeq::Exception("Field is not text");
  return std::get<TZEQComplexFieldText>(FData);
}

TZEQComplexFieldCheckBox& TZEQComplexField::AsCheckBox() {
  if (FType != acftFormCheckBox) throw zeq::Exception("Field is not check box");
  return std::get<TZEQComplexFieldCheckBox>(FData);
}

TZEQComplexFieldList& TZEQComplexField::AsComboBox() {
  if (FType != acftFormList) throw zeq::Exception("Field is not combo box");
  return std::get<TZEQComplexFieldList>(FData);
}

std::unique_ptr<TZEQFieldSelection> TZEQComplexField::SetSelection(std::unique_ptr<TZEQFieldSelection> ASelection) {
  // The caller receives the previous selection; ignoring the result frees it.
  std::swap(FSelection, ASelection);
  return ASelection;
}

std::u16string TZEQComplexField::PlainText() const { return FSelection ? FSelection->PlainText() : std::u16string(); }

void TZEQComplexField::SetPlainText(std::u16string_view AValue) {
  if (FSelection) FSelection->SetPlainText(AValue);
}

bool TZEQComplexField::CanBeSimpleField() const {
  // Form data, macros, help texts or a selection across paragraphs rule it out, and so does a
  // leading space: "PAGE" can pass, " PAGE" cannot. The order matters, as the selection and the
  // text are checked for presence before they are used.
  return !HasData() && !CalcOnExit && Enabled && EntryMacro.empty() && ExitMacro.empty() && HelpText.empty() &&
         StatusText.empty() && FSelection && FSelection->SamePara() && !FInstrText.empty() &&
         FInstrText.front() != u' ';
}

void TZEQComplexFields::Add(TZEQComplexField* AField) {
  if (!AField) return;
  // A field has room for one registry and one entry reference, so it leaves its old registry
  // first; otherwise that one would keep an entry the destructor could not remove.
  if (AField->FRegistry) AField->FRegistry->Forget(AField);
  AField->FRegistry = this;
  FItems.Add(AField->Name, AField, &AField->FRegistryRef);
}

void TZEQComplexFields::Clear() {
  // The fields live on. Their back pointers are cleared first, so their destructors will not try
  // to take out entries that are gone.
  FItems.ForEach([](TZEQComplexField* f) { f->FRegistry = nullptr; });
  FItems.Clear();
}

void TZEQComplexFields::Forget(TZEQComplexField* AField) {
  // Fields of another registry, or already forgotten, are ignored, so a repeated call does
  // nothing.
  if (!AField || AField->FRegistry != this) return;
  FItems.Take(AField, AField->FRegistryRef);
  AField->FRegistry = nullptr;
}

// ---- markup ------------------------------------------------------------------------------------

TZEQMarkup::TZEQMarkup(std::unique_ptr<TZEQFieldSelection> ASelection) : FSelection(std::move(ASelection)) {}

TZEQMarkup::~TZEQMarkup() = default;

std::unique_ptr<TZEQFieldSelection> TZEQMarkup::_SetSelection(std::unique_ptr<TZEQFieldSelection> ASelection) {
  std::swap(FSelection, ASelection);
  return ASelection;
}

TZEQComment::TZEQComment(std::unique_ptr<TZEQFieldSelection> ASelection)
    : TZEQMarkup(std::move(ASelection)), DateTime(zeq::NowDateTime()) {}

TZEQComment::~TZEQComment() {
  if (FRegistry) FRegistry->Forget(this);
}

TZEQBookmark::TZEQBookmark(std::unique_ptr<TZEQFieldSelection> ASelection) : TZEQMarkup(std::move(ASelection)) {}

TZEQBookmark::~TZEQBookmark() {
  if (FOwner) FOwner->Forget(this);
}

// The caller owns the bookmark and must keep the result: letting it go destroys the bookmark,
// which also takes it off this list.
std::unique_ptr<TZEQBookmark> TZEQBookmarks::Add(std::u16string_view AName,
                                                 std::unique_ptr<TZEQFieldSelection> ASelection) {
  auto bookmark = std::make_unique<TZEQBookmark>(std::move(ASelection));
  bookmark->Name = std::u16string(AName);
  bookmark->FOwner = this;
  FItems.Add(AName, bookmark.get(), &bookmark->FEntry);
  return bookmark;
}

bool TZEQBookmarks::Delete(std::u16string_view AName) {
  TZEQBookmark* b = Find(AName);
  if (!b) return false;
  // Only the list entry goes; the bookmark itself stays with its owner.
  Forget(b);
  return true;
}

void TZEQBookmarks::Clear() {
  FItems.ForEach([](TZEQBookmark* b) { b->FOwner = nullptr; });
  FItems.Clear();
}

void TZEQBookmarks::Reindex() {
  // Numbers follow the current list order from 0 and are not renewed when bookmarks come or go.
  for (int32_t i = 0; i < Count(); ++i) GetItems(i)->TempId = i;
}

// Names are copied but the pointers are borrowed, so an entry is usable only while its bookmark
// lives.
std::vector<std::pair<std::u16string, TZEQBookmark*>> TZEQBookmarks::CopyToList() const {
  std::vector<std::pair<std::u16string, TZEQBookmark*>> list;
  FItems.ForEach([&](TZEQBookmark* b) { list.emplace_back(b->Name, b); });
  return list;
}

void TZEQBookmarks::Forget(TZEQBookmark* ABookmark) {
  if (!ABookmark || ABookmark->FOwner != this) return;
  FItems.Take(ABookmark, ABookmark->FEntry);
  ABookmark->FOwner = nullptr;
}

TZEQPermission::TZEQPermission(std::unique_ptr<TZEQFieldSelection> ASelection)
    : TZEQMarkup(std::move(ASelection)) {}

TZEQPermission::~TZEQPermission() {
  if (FRegistry) FRegistry->Forget(this);
}

std::unique_ptr<TZEQPermission> TZEQPermissions::Add(std::u16string_view AId,
                                                     std::unique_ptr<TZEQFieldSelection> ASelection) {
  auto permission = std::make_unique<TZEQPermission>(std::move(ASelection));
  // The id is in place before Enter receives the permission. Ownership goes to the caller, as with
  // bookmarks.
  permission->Id = std::u16string(AId);
  Enter(permission.get());
  return permission;
}
