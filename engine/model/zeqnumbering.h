// List numbering: the store of a document's level lists, each a numbering id
// with up to nine levels, and the ready-made bullet, numbered and
// multilevel lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/zeqchp.h"
#include "model/zeqgraphics.h"
#include "model/zeqpap.h"
#include "model/zeqproplist.h"

class TZEQErrorManager;
class TZEQNumberings;
class TZEQNumberingsList;

enum TZEQNumberingStyleType : uint8_t {
  anstNone = 0, anstBullet, anstDecimal, anstDecimalParen, anstLowerRoman, anstUpperRoman, anstLowerLetter,
  anstLowerLetterParen, anstUpperLetter
};
// "None", "Bullet", "Decimal", ...
std::u16string_view TZEQNumberingStyleTypeName(TZEQNumberingStyleType AValue);

// The number formats of WordprocessingML (ST_NumberFormat), in its order.
enum TZEQNumberingStyleExType : uint8_t {
  anstxDecimal, anstxUpperRoman, anstxLowerRoman, anstxUpperLetter, anstxLowerLetter, anstxOrdinal,
  anstxCardinalText, anstxOrdinalText, anstxHex, anstxChicago, anstxIdeographDigital, anstxJapaneseCounting,
  anstxAiueo, anstxIroha, anstxDecimalFullWidth, anstxDecimalHalfWidth, anstxJapaneseLegal,
  anstxJapaneseDigitalTenThousand, anstxDecimalEnclosedCircle, anstxDecimalFullWidth2, anstxAiueoFullWidth,
  anstxIrohaFullWidth, anstxDecimalZero, anstxBullet, anstxGanada, anstxChosung, anstxDecimalEnclosedFullstop,
  anstxDecimalEnclosedParen, anstxDecimalEnclosedCircleChinese, anstxIdeographEnclosedCircle,
  anstxIdeographTraditional, anstxIdeographZodiac, anstxIdeographZodiacTraditional, anstxTaiwaneseCounting,
  anstxIdeographLegalTraditional, anstxTaiwaneseCountingThousand, anstxTaiwaneseDigital, anstxChineseCounting,
  anstxChineseLegalSimplified, anstxChineseCountingThousand, anstxKoreanDigital, anstxKoreanCounting,
  anstxKoreanLegal, anstxKoreanDigital2, anstxVietnameseCounting, anstxRussianLower, anstxRussianUpper,
  anstxNone, anstxNumberInDash, anstxHebrew1, anstxHebrew2, anstxArabicAlpha, anstxArabicAbjad,
  anstxHindiVowels, anstxHindiConsonants, anstxHindiNumbers, anstxHindiCounting, anstxThaiLetters,
  anstxThaiNumbers, anstxThaiCounting
};
inline constexpr int ZEQNumberingStyleExCount = anstxThaiCounting + 1;
// The format's name in the file ("decimal", "upperRoman", ...).
std::u16string_view TZEQNumberingStyleExName(TZEQNumberingStyleExType AValue);
// The format of a name (exact case); false for names not listed.
bool TryNumberingStyleExFromName(std::u16string_view AName, TZEQNumberingStyleExType& AValue);

enum TZEQMultilevelListStyle : uint8_t { amls_1_a_i = 0, amls_1_1_1 = 1 };
enum TZEQBulletListStyle : uint8_t { ablsDefault, ablsDisc, ablsCircle, ablsSquare, ablsCheck, ablsRight, ablsNone };

// Warning reported for a level number outside 0..8 taken from a file.
inline constexpr int32_t ZEQListLevelWarning = 3602;
// Levels of one list: 0..ZEQMaxListLevel.
inline constexpr int32_t ZEQMaxListLevel = 8;

// One level of a list.
class TZEQNumbering final : public zeq::IPropNumbering {
 public:
  TZEQNumbering(TZEQNumberings* AOwner, TZEQNumberingsList* AList, int32_t ALevel);
  TZEQNumbering(const TZEQNumbering&) = delete;
  TZEQNumbering& operator=(const TZEQNumbering&) = delete;
  ~TZEQNumbering() override;

  TZEQNumberings* Owner() const { return FOwner; }
  TZEQNumberingsList* NumList() const { return FNumList; }
  int32_t Level() const { return FLevel; }
  // The numbering id of the level's list.
  int32_t Id() const;

  TZEQNumberingStyleType Style = anstBullet;
  TZEQNumberingStyleExType StyleEx = anstxDecimal;
  int32_t Suffix = 0;
  // Template: "%" and a level number (1 = first level) stand for that
  // level's number; a bullet level holds the bullet character.
  std::u16string Text;
  TZEQPapTextAlign Align = zqptaLeft;
  int32_t StartVal = 0;
  // Over the store's CHP and PAP; owned.
  TZEQCHPX* CHPX() const { return FCHPX.get(); }
  TZEQPAPX* PAPX() const { return FPAPX.get(); }
  // The picture bullet; nil when none.
  TZEQGraphicPicture* Picture() const { return FPicture.get(); }
  // Frees the previous picture bullet and makes a new one over APicture,
  // its crop cleared (nil: the level has none). APicture belongs to the
  // store's PictBullets, which outlives the level. Returns the bullet.
  TZEQGraphicPicture* AddPicture(TZEQPicture* APicture);
  // As AddPicture, the bullet given its size in points (the picture's bytes
  // are not read for it).
  TZEQGraphicPicture* AddPicture(TZEQPicture* APicture, double AWidth, double AHeight);

  void InitBullet(int32_t ALevel, std::u16string_view ABulletText);
  void InitNumbering(int32_t ALevel, TZEQNumberingStyleType AStyle);
  void InitMultilevel(TZEQMultilevelListStyle AStyle, int32_t ALevel);
  // Copies every value of ALevel; a picture bullet is made over this
  // store's copy of its picture. Styles in its lists resolve through AStyles.
  void Assign(const TZEQNumbering& ALevel, zeq::IPropStyleSheet* AStyles = nullptr);
  void GetDebugList(std::vector<std::u16string>& ALines, std::u16string_view AIndent) const;

  // zeq::IPropNumbering
  int32_t NumberingId() const override { return Id(); }
  TZEQPAPX* NumberingPAPX() const override { return FPAPX.get(); }

 private:
  double IndentStep() const;
  void SetWingdings();

  TZEQNumberings* FOwner;      // the store; outlives the level
  TZEQNumberingsList* FNumList;  // the list that owns the level
  int32_t FLevel;
  std::unique_ptr<TZEQCHPX> FCHPX;
  std::unique_ptr<TZEQPAPX> FPAPX;
  std::unique_ptr<TZEQGraphicPicture> FPicture;
};

// The levels of one numbering id.
class TZEQNumberingsList {
 public:
  TZEQNumberingsList(TZEQNumberings* AOwner, int32_t AId) : FOwner(AOwner), FId(AId) {}
  TZEQNumberingsList(const TZEQNumberingsList&) = delete;
  TZEQNumberingsList& operator=(const TZEQNumberingsList&) = delete;
  ~TZEQNumberingsList();

  TZEQNumberings* Owner() const { return FOwner; }
  int32_t Id() const { return FId; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

  // Appends the next level (nil when the list holds all nine).
  TZEQNumbering* Add();
  // Appends levels until index ALevel exists; the last one appended, nil
  // when it existed. A level outside 0..8 is reported and gives nil.
  TZEQNumbering* Add(int32_t ALevel);
  // AIndex is first clamped to 0..8; an index at or above Count raises the
  // list index error.
  TZEQNumbering* GetItems(int32_t AIndex) const;
  // The list's position in its store; 0 when not found.
  int32_t Index() const;
  // Append levels 0 to 8 (to an empty list) and give level 0.
  TZEQNumbering* MakeBullet(std::u16string_view ABulletText);
  TZEQNumbering* MakeNumbering(TZEQNumberingStyleType AStyle);
  TZEQNumbering* MakeMultilevel(TZEQMultilevelListStyle AStyle);

 private:
  template <class F>
  TZEQNumbering* MakeLevels(F&& AInit);

  TZEQNumberings* FOwner;  // the store that owns the list
  int32_t FId;
  std::vector<std::unique_ptr<TZEQNumbering>> FItems;
};

class TZEQNumberings {
 public:
  TZEQNumberings();
  TZEQNumberings(const TZEQNumberings&) = delete;
  TZEQNumberings& operator=(const TZEQNumberings&) = delete;
  // Frees the lists, then the masters and the picture store.
  ~TZEQNumberings();

  // Masters of every level's lists; owned.
  TZEQCHP* CHP() const { return FCHP.get(); }
  TZEQPAP* PAP() const { return FPAP.get(); }
  // Indent step of the ready-made lists, points.
  double Indent = 18.0;
  // Pictures used as bullets; owned.
  TZEQPictures* PictBullets() const { return FPictBullets.get(); }
  // Where bad level numbers and undecodable picture bullets are reported;
  // nil reports nothing. Not owned: the document's manager, which outlives
  // the store.
  TZEQErrorManager* Errors() const { return FErrors; }
  void SetErrors(TZEQErrorManager* AErrors);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises the list index error outside 0..Count-1.
  TZEQNumberingsList* GetItems(int32_t AIndex) const;
  // The list of that numbering id; nil when none.
  TZEQNumberingsList* FindList(int32_t AId) const;
  // Frees every list, then the picture bullets (the masters stay).
  void Clear();

  // Level ALevel of list AId; nil when there is no such list or ALevel is
  // not below its count (a negative level gives level 0).
  TZEQNumbering* Find(int32_t AId, int32_t ALevel) const;
  TZEQNumbering* Find(int32_t ALevel) const { return Find(0, ALevel); }
  // The list AId (created when absent), extended up to ALevel; the last
  // level appended, nil when it existed. A level outside 0..8 is reported
  // and gives nil.
  TZEQNumbering* Add(int32_t AId, int32_t ALevel);
  // Add(0, ALevel), the new level made a bullet level (U+F06C in
  // Wingdings 8 pt, left indent 36 + 18 x ALevel, hanging 18).
  TZEQNumbering* Add(int32_t ALevel);
  TZEQNumbering* AddOrGet(int32_t ALevel);
  // A new list of nine levels under an id no list uses (the number of lists
  // when that is free); gives its level 0.
  TZEQNumbering* AddNewBullet(std::u16string_view ABulletText);
  TZEQNumbering* AddNewNumbering(TZEQNumberingStyleType AStyle);
  TZEQNumbering* AddNewMultilevel(TZEQMultilevelListStyle AStyle);
  // An id no list of the store uses.
  int32_t FreeId() const;

  // Makes this store a copy of ANumberings: masters, indent step and every
  // list with all its levels and their picture bullets.
  void Assign(const TZEQNumberings& ANumberings, zeq::IPropStyleSheet* AStyles = nullptr);

  // Reports a level number outside 0..8.
  void ReportBadLevel(int32_t AId, int32_t ALevel) const;

 private:
  TZEQNumberingsList* AddList(int32_t AId);

  // Declared before the lists, whose levels read them and count uses of
  // their pictures, so they outlive them.
  std::unique_ptr<TZEQCHP> FCHP;
  std::unique_ptr<TZEQPAP> FPAP;
  std::unique_ptr<TZEQPictures> FPictBullets;
  std::vector<std::unique_ptr<TZEQNumberingsList>> FItems;
  std::unordered_map<int32_t, TZEQNumberingsList*> FById;  // first list of each id
  TZEQErrorManager* FErrors = nullptr;
};
