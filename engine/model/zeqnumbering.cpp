#include "model/zeqnumbering.h"

#include <array>
#include <string>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"

// ---- names -----------------------------------------------------------------------

namespace {

constexpr std::array<std::u16string_view, 9> kStyleNames = {
    u"None", u"Bullet", u"Decimal", u"Decimal Parenthesis", u"Lower Roman", u"Upper Roman", u"Lower Letter",
    u"Lower Letter Parenthesis", u"Upper Letter"};

constexpr std::array<std::u16string_view, ZEQNumberingStyleExCount> kStyleExNames = {
    u"decimal", u"upperRoman", u"lowerRoman", u"upperLetter", u"lowerLetter", u"ordinal", u"cardinalText",
    u"ordinalText", u"hex", u"chicago", u"ideographDigital", u"japaneseCounting", u"aiueo", u"iroha",
    u"decimalFullWidth", u"decimalHalfWidth", u"japaneseLegal", u"japaneseDigitalTenThousand",
    u"decimalEnclosedCircle", u"decimalFullWidth2", u"aiueoFullWidth", u"irohaFullWidth", u"decimalZero",
    u"bullet", u"ganada", u"chosung", u"decimalEnclosedFullstop", u"decimalEnclosedParen",
    u"decimalEnclosedCircleChinese", u"ideographEnclosedCircle", u"ideographTraditional", u"ideographZodiac",
    u"ideographZodiacTraditional", u"taiwaneseCounting", u"ideographLegalTraditional",
    u"taiwaneseCountingThousand", u"taiwaneseDigital", u"chineseCounting", u"chineseLegalSimplified",
    u"chineseCountingThousand", u"koreanDigital", u"koreanCounting", u"koreanLegal", u"koreanDigital2",
    u"vietnameseCounting", u"russianLower", u"russianUpper", u"none", u"numberInDash", u"hebrew1", u"hebrew2",
    u"arabicAlpha", u"arabicAbjad", u"hindiVowels", u"hindiConsonants", u"hindiNumbers", u"hindiCounting",
    u"thaiLetters", u"thaiNumbers", u"thaiCounting"};

constexpr char16_t kBulletChar = u'\uF06C';
constexpr std::u16string_view kBulletFont = u"Wingdings";
constexpr double kBulletSize = 8.0;

[[noreturn]] void IndexError(int32_t AIndex) {
  throw zeq::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
}

}  // namespace

std::u16string_view TZEQNumberingStyleTypeName(TZEQNumberingStyleType AValue) {
  return AValue < kStyleNames.size() ? kStyleNames[AValue] : std::u16string_view();
}

std::u16string_view TZEQNumberingStyleExName(TZEQNumberingStyleExType AValue) {
  return AValue < kStyleExNames.size() ? kStyleExNames[AValue] : std::u16string_view();
}

bool TryNumberingStyleExFromName(std::u16string_view AName, TZEQNumberingStyleExType& AValue) {
  for (size_t i = 0; i < kStyleExNames.size(); ++i)
    if (kStyleExNames[i] == AName) {
      AValue = static_cast<TZEQNumberingStyleExType>(i);
      return true;
    }
  return false;
}

// ---- TZEQNumbering -------------------------------------------------------------------

TZEQNumbering::TZEQNumbering(TZEQNumberings* AOwner, TZEQNumberingsList* AList, int32_t ALevel)
    : FOwner(AOwner),
      FNumList(AList),
      FLevel(ALevel),
      FCHPX(std::make_unique<TZEQCHPX>(AOwner ? AOwner->CHP() : nullptr)),
      FPAPX(std::make_unique<TZEQPAPX>(AOwner ? AOwner->PAP() : nullptr)) {}

TZEQNumbering::~TZEQNumbering() = default;

int32_t TZEQNumbering::Id() const { return FNumList ? FNumList->Id() : 0; }

TZEQGraphicPicture* TZEQNumbering::AddPicture(TZEQPicture* APicture) {
  return AddPicture(APicture, APicture ? APicture->Width() : 0, APicture ? APicture->Height() : 0);
}

TZEQGraphicPicture* TZEQNumbering::AddPicture(TZEQPicture* APicture, double AWidth, double AHeight) {
  FPicture.reset();
  if (APicture) {
    FPicture = std::make_unique<TZEQGraphicPicture>(APicture, AWidth, AHeight);
    FPicture->ClearCrop();
  }
  return FPicture.get();
}

double TZEQNumbering::IndentStep() const { return FOwner ? FOwner->Indent : 18.0; }

void TZEQNumbering::SetWingdings() {
  FCHPX->SetFontName(kBulletFont);
  FCHPX->SetSize(kBulletSize);
}

void TZEQNumbering::InitBullet(int32_t ALevel, std::u16string_view ABulletText) {
  const double d = IndentStep();
  Align = zqptaLeft;
  Style = anstBullet;
  Text = std::u16string(ABulletText);
  SetWingdings();
  FPAPX->SetIndentLeft(d + (ALevel + 1) * d);
  FPAPX->SetIndentHanging(d);
}

void TZEQNumbering::InitNumbering(int32_t ALevel, TZEQNumberingStyleType AStyle) {
  const double d = IndentStep();
  const int32_t n = ALevel + 1;
  const std::u16string number = u"%" + zeq::FormatInt(n);
  Align = zqptaLeft;
  Style = AStyle;
  switch (AStyle) {
    case anstNone: Text.clear(); break;
    case anstBullet:
      Text = std::u16string(1, kBulletChar);
      SetWingdings();
      break;
    case anstDecimalParen:
    case anstLowerLetterParen: Text = number + u")"; break;
    case anstLowerRoman:
    case anstUpperRoman:
      Text = number + u".";
      Align = zqptaRight;
      break;
    case anstDecimal:
    case anstLowerLetter:
    case anstUpperLetter: Text = number + u"."; break;
  }
  FPAPX->SetIndentLeft(d + n * d);
  FPAPX->SetIndentHanging(d);
}

void TZEQNumbering::InitMultilevel(TZEQMultilevelListStyle AStyle, int32_t ALevel) {
  const double d = IndentStep();
  Align = zqptaLeft;
  if (AStyle == amls_1_a_i) {
    static constexpr TZEQNumberingStyleType kCycle[3] = {anstDecimal, anstLowerLetter, anstLowerRoman};
    Style = kCycle[((ALevel % 3) + 3) % 3];
    Text = u"%" + zeq::FormatInt(ALevel + 1) + u".";
    FPAPX->SetIndentLeft(d + ALevel * d);
  } else {
    Style = anstDecimal;
    Text.clear();
    for (int32_t k = 1; k <= ALevel + 1; ++k) Text += u"%" + zeq::FormatInt(k) + u".";
    FPAPX->SetIndentLeft(d + (ALevel + 1) * d);
  }
  FPAPX->SetIndentHanging(d);
}

void TZEQNumbering::Assign(const TZEQNumbering& ALevel, zeq::IPropStyleSheet* AStyles) {
  if (&ALevel == this) return;
  Style = ALevel.Style;
  StyleEx = ALevel.StyleEx;
  Suffix = ALevel.Suffix;
  Text = ALevel.Text;
  Align = ALevel.Align;
  StartVal = ALevel.StartVal;
  FCHPX->Assign(ALevel.FCHPX.get(), AStyles);
  FPAPX->Assign(ALevel.FPAPX.get(), AStyles);
  TZEQPicture* picture = nullptr;
  if (ALevel.FPicture && ALevel.FPicture->Picture()) {
    picture = ALevel.FPicture->Picture();
    if (FOwner && picture->Owner() != FOwner->PictBullets()) picture = FOwner->PictBullets()->AddIfNotHas(*picture);
  }
  AddPicture(picture);
}

void TZEQNumbering::GetDebugList(std::vector<std::u16string>& ALines, std::u16string_view AIndent) const {
  const std::u16string in(AIndent);
  ALines.push_back(in + u"Id:" + zeq::FormatInt(Id()));
  ALines.push_back(in + u"Level: " + zeq::FormatInt(FLevel));
  ALines.push_back(in + u"Style: " + std::u16string(TZEQNumberingStyleTypeName(Style)));
  ALines.push_back(in + u"StyleEx: " + zeq::FormatInt(StyleEx));
  ALines.push_back(in + u"Suffix: " + zeq::FormatInt(Suffix));
  ALines.push_back(in + u"Text: " + Text);
  ALines.push_back(in + u"Align: " + std::u16string(TZEQPapTextAlignName(Align)));
  ALines.push_back(in + u"StartVal: " + zeq::FormatInt(StartVal));
  ALines.push_back(in + u"*** CHPX ***");
  FCHPX->GetDebugList(ALines, in + u"  ");
  ALines.push_back(in + u"*** PAPX *** ");
  FPAPX->GetDebugList(ALines, in + u"  ");
  if (FPicture) ALines.push_back(in + u"[Picture]");
}

// ---- TZEQNumberingsList ----------------------------------------------------------------

TZEQNumberingsList::~TZEQNumberingsList() = default;

TZEQNumbering* TZEQNumberingsList::Add() {
  if (Count() > ZEQMaxListLevel) return nullptr;
  return FItems.emplace_back(std::make_unique<TZEQNumbering>(FOwner, this, Count())).get();
}

TZEQNumbering* TZEQNumberingsList::Add(int32_t ALevel) {
  if (ALevel < 0 || ALevel > ZEQMaxListLevel) {
    if (FOwner) FOwner->ReportBadLevel(FId, ALevel);
    return nullptr;
  }
  TZEQNumbering* last = nullptr;
  while (Count() <= ALevel) last = Add();
  return last;
}

TZEQNumbering* TZEQNumberingsList::GetItems(int32_t AIndex) const {
  const int32_t i = AIndex < 0 ? 0 : (AIndex > ZEQMaxListLevel ? ZEQMaxListLevel : AIndex);
  if (i >= Count()) IndexError(i);
  return FItems[static_cast<size_t>(i)].get();
}

int32_t TZEQNumberingsList::Index() const {
  if (!FOwner) return 0;
  for (int32_t i = 0; i < FOwner->Count(); ++i)
    if (FOwner->GetItems(i) == this) return i;
  return 0;
}

template <class F>
TZEQNumbering* TZEQNumberingsList::MakeLevels(F&& AInit) {
  TZEQNumbering* first = nullptr;
  for (int32_t level = Count(); level <= ZEQMaxListLevel; ++level) {
    TZEQNumbering* n = Add();
    AInit(*n, level);
  }
  if (Count() > 0) first = FItems.front().get();
  return first;
}

TZEQNumbering* TZEQNumberingsList::MakeBullet(std::u16string_view ABulletText) {
  return MakeLevels([&](TZEQNumbering& n, int32_t level) { n.InitBullet(level, ABulletText); });
}

TZEQNumbering* TZEQNumberingsList::MakeNumbering(TZEQNumberingStyleType AStyle) {
  return MakeLevels([&](TZEQNumbering& n, int32_t level) { n.InitNumbering(level, AStyle); });
}

TZEQNumbering* TZEQNumberingsList::MakeMultilevel(TZEQMultilevelListStyle AStyle) {
  return MakeLevels([&](TZEQNumbering& n, int32_t level) { n.InitMultilevel(AStyle, level); });
}

// ---- TZEQNumberings ----------------------------------------------------------------------

TZEQNumberings::TZEQNumberings()
    : FCHP(std::make_unique<TZEQCHP>()),
      FPAP(std::make_unique<TZEQPAP>()),
      FPictBullets(std::make_unique<TZEQPictures>()) {}

TZEQNumberings::~TZEQNumberings() { Clear(); }

TZEQNumberingsList* TZEQNumberings::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) IndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TZEQNumberingsList* TZEQNumberings::FindList(int32_t AId) const {
  auto it = FById.find(AId);
  return it == FById.end() ? nullptr : it->second;
}

void TZEQNumberings::Clear() {
  FById.clear();
  while (!FItems.empty()) FItems.pop_back();
  FPictBullets->Clear();  // no level uses them any more
}

TZEQNumbering* TZEQNumberings::Find(int32_t AId, int32_t ALevel) const {
  TZEQNumberingsList* list = FindList(AId);
  if (!list || ALevel >= list->Count()) return nullptr;
  return list->GetItems(ALevel);
}

TZEQNumberingsList* TZEQNumberings::AddList(int32_t AId) {
  TZEQNumberingsList* list = FItems.emplace_back(std::make_unique<TZEQNumberingsList>(this, AId)).get();
  FById.emplace(AId, list);
  return list;
}

TZEQNumbering* TZEQNumberings::Add(int32_t AId, int32_t ALevel) {
  if (ALevel < 0 || ALevel > ZEQMaxListLevel) {
    ReportBadLevel(AId, ALevel);
    return nullptr;
  }
  TZEQNumberingsList* list = FindList(AId);
  if (!list) list = AddList(AId);
  return list->Add(ALevel);
}

TZEQNumbering* TZEQNumberings::Add(int32_t ALevel) {
  TZEQNumbering* n = Add(0, ALevel);
  if (!n) return nullptr;
  n->Style = anstBullet;
  n->Align = zqptaLeft;
  n->Text = std::u16string(1, kBulletChar);
  n->CHPX()->SetFontName(kBulletFont);
  n->CHPX()->SetSize(kBulletSize);
  n->PAPX()->SetIndentLeft(36.0 + 18.0 * ALevel);
  n->PAPX()->SetIndentHanging(18.0);
  return n;
}

TZEQNumbering* TZEQNumberings::AddOrGet(int32_t ALevel) {
  if (TZEQNumbering* n = Find(ALevel)) return n;
  return Add(ALevel);
}

int32_t TZEQNumberings::FreeId() const {
  // Ids read from the document may be anywhere; the count is tried first,
  // then the ids after it (at most Count() of them are taken).
  int64_t id = Count();
  while (id < INT32_MAX && FindList(static_cast<int32_t>(id))) ++id;
  if (id < INT32_MAX) return static_cast<int32_t>(id);
  for (int32_t low = 0;; ++low)
    if (!FindList(low)) return low;
}

TZEQNumbering* TZEQNumberings::AddNewBullet(std::u16string_view ABulletText) {
  return AddList(FreeId())->MakeBullet(ABulletText);
}

TZEQNumbering* TZEQNumberings::AddNewNumbering(TZEQNumberingStyleType AStyle) {
  return AddList(FreeId())->MakeNumbering(AStyle);
}

TZEQNumbering* TZEQNumberings::AddNewMultilevel(TZEQMultilevelListStyle AStyle) {
  return AddList(FreeId())->MakeMultilevel(AStyle);
}

void TZEQNumberings::Assign(const TZEQNumberings& ANumberings, zeq::IPropStyleSheet* AStyles) {
  if (&ANumberings == this) return;
  Clear();
  FCHP->Assign(*ANumberings.FCHP);
  FPAP->Assign(*ANumberings.FPAP);
  Indent = ANumberings.Indent;
  for (const auto& src : ANumberings.FItems) {
    TZEQNumberingsList* list = AddList(src->Id());
    for (int32_t i = 0; i < src->Count(); ++i) {
      TZEQNumbering* level = list->Add();
      if (level) level->Assign(*src->GetItems(i), AStyles);
    }
  }
}

void TZEQNumberings::SetErrors(TZEQErrorManager* AErrors) {
  FErrors = AErrors;
  FPictBullets->SetErrorManager(AErrors);
}

void TZEQNumberings::ReportBadLevel(int32_t AId, int32_t ALevel) const {
  if (!FErrors) return;
  FErrors->Warning(u"List " + zeq::FormatInt(AId) + u": level " + zeq::FormatInt(ALevel) +
                      u" is outside 0..8 and was ignored",
                  ZEQListLevelWarning);
}
