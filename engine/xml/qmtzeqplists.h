// List-valued properties of element classes (unit qmtZEQPLists).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TQmtWriteXML;

class TBaseQmtList {
 public:
  using TErrorEvent = std::function<void(TBaseQmtList& ASender)>;

  virtual ~TBaseQmtList() = default;
  virtual std::u16string GetAsString(int AIndex) const = 0;
  virtual void SetAsString(int AIndex, std::u16string_view AValue) = 0;
  char16_t Delimiter() const { return FDelimiter; }
  virtual void SetDelimiter(char16_t AValue) { FDelimiter = AValue; }
  virtual std::u16string DelimitedText() const = 0;
  virtual void SetDelimitedText(std::u16string_view AValue) = 0;
  virtual int Count() const = 0;
  virtual void Clear() = 0;

  // Write side: the delimited text as the text of one element AName / each
  // item as the text of one element AName.
  void Write(TQmtWriteXML& AWriter, std::u16string_view AName) const;
  void WriteElements(TQmtWriteXML& AWriter, std::u16string_view AName) const;

  const TErrorEvent& OnError() const { return FErrorEvent; }
  void SetOnError(TErrorEvent AEvent) { FErrorEvent = std::move(AEvent); }

 protected:
  char16_t FDelimiter = u' ';
  TErrorEvent FErrorEvent;
};

// Strings split only at the delimiter (blanks do not separate items).
class TStringQmtList : public TBaseQmtList {
 public:
  void Add(std::u16string_view AValue) { FItems.emplace_back(AValue); }
  // Appends name="value" followed by one blank.
  void AddNameValue(std::u16string_view AName, std::u16string_view AValue);
  void Clear() override { FItems.clear(); }
  int Count() const override { return int(FItems.size()); }
  // Index of the first item equal to AValue ignoring ASCII case; -1 when none.
  int IndexOf(std::u16string_view AValue) const;
  // 0 <= AIndex < Count().
  const std::u16string& GetItems(int AIndex) const { return FItems[size_t(AIndex)]; }
  void SetItems(int AIndex, std::u16string_view AValue) { FItems[size_t(AIndex)] = AValue; }
  std::u16string GetAsString(int AIndex) const override { return GetItems(AIndex); }
  void SetAsString(int AIndex, std::u16string_view AValue) override { SetItems(AIndex, AValue); }
  // Items joined by the delimiter; an item holding the delimiter or a double
  // quote is quoted, its quotes doubled.
  std::u16string DelimitedText() const override;
  // Clears, then splits at the delimiter; a quoted item loses its quotes.
  void SetDelimitedText(std::u16string_view AValue) override;
  // Each item followed by CR LF.
  std::u16string Text() const;

 private:
  std::vector<std::u16string> FItems;
};
