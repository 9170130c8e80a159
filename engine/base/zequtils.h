// Model utilities: the index-keeping object list under the run and paragraph
// lists, integer and field-parameter lists, and the free helpers for
// characters, quote-aware splitting, colours, units and picture types.
// An index list starts with room for three items, the smallest heap block:
// most lists (a paragraph's runs, a cell's paragraphs) stay within it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TZEQStream;

// ---- enumerations ------------------------------------------------------------

enum TZEQPictureType { aptBMP, aptJPG, aptPNG, aptGIF, aptEMF, aptWMF, aptPIC, aptTIF, aptRAW, aptUnknown };

enum TZEQCharType {
  actInvalid,
  actAny,
  actWhitespace,
  actNotWhitespace,
  actBreak,
  actPunctuation,
  actNotPunctuation,
  actEndOfPara,
  actGraphic
};

// Available-width callbacks of tables.
using TZEQFloatResEvent = std::function<double()>;

// Hue, lightness and saturation, each 0..255.
struct TZEQHSL {
  uint8_t H = 0;
  uint8_t L = 0;
  uint8_t S = 0;
};

// ---- index-keeping list --------------------------------------------------------

class TZEQIndexObjectList;

// An object that knows its 0-based position in the list that owns it
// (-1 while it is in no list).
class TZEQIndexObject {
 public:
  TZEQIndexObject() = default;
  TZEQIndexObject(const TZEQIndexObject&) = delete;
  TZEQIndexObject& operator=(const TZEQIndexObject&) = delete;
  virtual ~TZEQIndexObject() = default;

  int32_t Index() const { return FIndex; }

 private:
  friend class TZEQIndexObjectList;
  int32_t FIndex = -1;
};

enum TZEQListNotification { lnAdded, lnExtracted, lnDeleted };

// Owns its items and keeps each item's Index equal to its position. Appending
// is O(1); an insertion, removal or move renumbers only the items that moved.
// While Updating is true the renumbering is deferred and runs once, over the
// span that changed, when Updating goes back to false (Index values are stale
// meanwhile, except for appended items).
class TZEQIndexObjectList {
 public:
  TZEQIndexObjectList() = default;
  TZEQIndexObjectList(const TZEQIndexObjectList&) = delete;
  TZEQIndexObjectList& operator=(const TZEQIndexObjectList&) = delete;
  // Frees the items without renumbering.
  virtual ~TZEQIndexObjectList();

  int32_t Count() const { return int32_t(FItems.size()); }
  // Raises the list index error outside 0..Count-1.
  TZEQIndexObject* GetItems(int32_t AIndex) const {
    if (uint32_t(AIndex) >= FItems.size()) RaiseIndexError(AIndex);
    return FItems[size_t(AIndex)].get();
  }
  TZEQIndexObject* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  TZEQIndexObject* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

  // Appends and returns the position (the object's Index).
  int32_t Add(std::unique_ptr<TZEQIndexObject> AObject);
  // Inserts at AIndex (0..Count).
  void Insert(int32_t AIndex, std::unique_ptr<TZEQIndexObject> AObject);
  // Inserts the objects at AIndex (0..Count) in their order, moving the
  // items after them once.
  void InsertAll(int32_t AIndex, std::vector<std::unique_ptr<TZEQIndexObject>> AObjects);
  // Frees the item at AIndex.
  void Delete(int32_t AIndex);
  // Frees every item APred holds true for (asked once per item, in order), in
  // one pass that keeps the order of the rest. Each goes told (lnDeleted) while
  // the list still holds them all, and is freed once the list is consistent
  // again, both in order. The number freed.
  int32_t DeleteIf(const std::function<bool(const TZEQIndexObject&)>& APred);
  // Frees AObject when the list holds it; gives its former position or -1.
  int32_t Remove(TZEQIndexObject* AObject);
  // Takes the item out without freeing it; nullptr when the list lacks it.
  std::unique_ptr<TZEQIndexObject> Extract(TZEQIndexObject* AObject);
  std::unique_ptr<TZEQIndexObject> ExtractAt(int32_t AIndex);
  // Moves the item at ACurIndex so that it ends at ANewIndex.
  void Move(int32_t ACurIndex, int32_t ANewIndex);
  void Exchange(int32_t AIndex1, int32_t AIndex2);
  // Frees every item.
  void Clear();
  // Position of AObject, -1 when the list lacks it (O(1) when not updating).
  int32_t IndexOf(const TZEQIndexObject* AObject) const;

  bool Updating() const { return FUpdating; }
  void SetUpdating(bool AValue);

 protected:
  // Called after an item was added and before an extracted or deleted item
  // leaves the list; not called from the destructor.
  virtual void Notify(TZEQIndexObject* AItem, TZEQListNotification AAction);
  // Sets Index of the items in [AFrom, ATo) to their positions.
  virtual void Renumber(int32_t AFrom, int32_t ATo);

 private:
  [[noreturn]] static void RaiseIndexError(int32_t AIndex);
  void CheckIndex(int32_t AIndex, int32_t AMax) const;
  // Renumbers [AFrom, ATo) now, or remembers the span while updating.
  void Changed(int32_t AFrom, int32_t ATo);

  std::vector<std::unique_ptr<TZEQIndexObject>> FItems;
  bool FUpdating = false;
  bool FDestroying = false;
  int32_t FDirtyFrom = 0;  // span left to renumber when Updating ends
  int32_t FDirtyTo = 0;
};

// ---- integer list -----------------------------------------------------------------

// The marker of a missing value in the comma-separated form.
inline constexpr int32_t ZEQMissingInteger = 0x70000000;

class TZEQIntegerList {
 public:
  int32_t Count() const { return int32_t(FItems.size()); }
  void Add(int32_t AValue) { FItems.push_back(AValue); }
  int32_t GetItems(int32_t AIndex) const;
  void SetItems(int32_t AIndex, int32_t AValue);
  void Assign(const TZEQIntegerList& AList) { FItems = AList.FItems; }
  // Appends AValue until the list holds at least ASize items; never shortens.
  void SetMinSize(int32_t ASize, int32_t AValue);
  void Clear() { FItems.clear(); }
  // The items in decimal joined by ",".
  std::u16string AsString() const;
  // Reads a comma-separated text: an empty piece is ZEQMissingInteger, a
  // piece that is not an integer is 0, a trailing "," adds nothing.
  void SetAsString(std::u16string_view AValue);
  const std::vector<int32_t>& Items() const { return FItems; }

 private:
  std::vector<int32_t> FItems;
};

// ---- field parameters ------------------------------------------------------------

class TZEQParameter {
 public:
  std::u16string FParam;
  std::u16string FValue;
  const std::u16string& Param() const { return FParam; }
  const std::u16string& Value() const { return FValue; }
};

class TZEQParameterList {
 public:
  int32_t Count() const { return int32_t(FItems.size()); }
  TZEQParameter* GetItems(int32_t AIndex) const;
  void Clear() { FItems.clear(); }

  // Appends a parameter; AValue loses one pair of enclosing quotes.
  TZEQParameter* Add(std::u16string_view AParam, std::u16string_view AValue);
  // Appends the parameters of a field instruction (its first word, the field
  // type, is skipped): "\@" and "\*" switches with their value, plain words
  // with an empty Param. Other switches are dropped.
  void AssignField(std::u16string_view AText);
  // Appends the name/value pairs of a marked text ("\*name:value\*...").
  void Assign(std::u16string_view AText);
  // AValue := the lower-cased value of the first parameter named AParam
  // (ignoring case); false and "" when there is none.
  bool Find(std::u16string_view AParam, std::u16string& AValue) const;
  // True when a "*" parameter has AValue (ignoring case).
  bool FindAsteriks(std::u16string_view AValue) const;

  std::u16string FParamStart1 = u"\\*";
  std::u16string FParamStart2 = u"\\\\*";
  std::u16string FValueSep = u":";

 private:
  std::vector<std::unique_ptr<TZEQParameter>> FItems;
};

// ---- free functions (positions are 1-based, -1 when absent) ----------------------

inline bool IsWideChar(char16_t C) { return C >= 0x100; }
inline bool IsSpaceChar(char16_t C) { return C == 0x20; }
inline bool IsWhitespaceChar(char16_t C) { return C == 0x08 || C == 0x09 || C == 0x0A || C == 0x20; }
inline bool IsHyphenChar(char16_t C) { return C == 0x2D; }
TZEQCharType CharTypeOf(char16_t C);

int32_t PosOfChar(char16_t C, std::u16string_view S);
int32_t LastPosOfChar(char16_t C, std::u16string_view S);
int32_t PosOfAnyChar(std::u16string_view ASet, std::u16string_view S, char16_t& AFound);
// C outside quoted stretches; a stretch opened by U+0022 or U+0027 ends at the
// same quote, which is itself found when C is that quote.
int32_t PosOfCharOutsideQuotes(char16_t C, std::u16string_view S);
bool StartsWithStr(std::u16string_view APrefix, std::u16string_view S);
bool StartsWithText(std::u16string_view APrefix, std::u16string_view S);
// Cuts S at the found character: AHead := before it, S := after it; when it is
// absent AHead := S and S := "".
void SplitAtChar(char16_t C, std::u16string& S, std::u16string& AHead);
void SplitAtAnyChar(std::u16string_view ASet, std::u16string& S, char16_t& AFound, std::u16string& AHead);
void SplitAtCharOutsideQuotes(char16_t C, std::u16string& S, std::u16string& AHead);
// Removes one pair of matching enclosing quotes (" or ').
void StripQuotes(std::u16string& S);
// S without the control marks U+0007, U+000C, U+000D, U+000E, U+0013-U+0015.
std::u16string RemoveControlChars(std::u16string_view S);
int32_t BinStrToInt(std::u16string_view S);
// 0-based index of the first exact match; 0 also when none matches.
int32_t StrArrayIndex(std::u16string_view S, std::span<const std::u16string_view> A);
int32_t StrArrayIndex(std::u16string_view S, std::initializer_list<std::u16string_view> A);
int32_t CharCodeSum(std::u16string_view S);
// S read with "." as the decimal separator (blanks around it allowed);
// ADefault when S is not a number. Never touches the locale.
double StrToFloatDot(std::u16string_view S, double ADefault);
uint8_t MaxOfThreeBytes(int32_t A, int32_t B, int32_t C);
uint8_t MinOfThreeBytes(int32_t A, int32_t B, int32_t C);
void OrderIntPair(int32_t& A, int32_t& B);
void ExchangeDoubles(double& A, double& B);
// (A * B with 32-bit wrap-around) / C, truncated; C = 0 raises.
int64_t MulDivTrunc(int32_t A, int32_t B, int32_t C);
double EmuToPoints(int32_t V);
// Colours are 0x00BBGGRR (red in the lowest byte).
void RGBToHSL(uint32_t AColor, TZEQHSL& AHSL);
uint32_t HSLToRGB(const TZEQHSL& AHSL);
TZEQPictureType PictureTypeFromExt(std::u16string_view AExt);
// True when the stream starts with the non-empty ABytes; the stream is at 0
// afterwards in every case.
bool StreamStartsWith(TZEQStream& AStream, std::string_view ABytes);
