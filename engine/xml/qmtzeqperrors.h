// Error reporter of one parsed part (TQmtPErrors of unit qmtZEQPUtils).
// Element classes report the elements and attributes they do not know;
// parsing always goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum TQmtErrorMsg { xemUnknownAttribute, xemUnknownElement };

class TQmtPErrors {
 public:
  using TErrorEvent = std::function<void(TQmtPErrors& ASender)>;

  // Keeps "Row <ARow>: Unknown Attribute "<AName>"" (or Element) as the last
  // error text and calls OnError. AName only fills the message, it is never
  // read as a format.
  void Error(TQmtErrorMsg AMsg, std::u16string_view AName, int64_t ARow);
  // The reporter keeps no list: always 0, and no duplicates to give.
  int Count() const { return 0; }
  void GetDuplicates(std::vector<std::u16string>& /*AList*/) const {}

  bool NoDuplicates() const { return FNoDuplicates; }
  void SetNoDuplicates(bool AValue) { FNoDuplicates = AValue; }
  const std::u16string& LastErrorText() const { return FErrorText; }
  const std::u16string& ErrorText() const { return FErrorText; }
  const TErrorEvent& OnError() const { return FErrorEvent; }
  void SetOnError(TErrorEvent AEvent) { FErrorEvent = std::move(AEvent); }

 private:
  bool FNoDuplicates = false;
  std::u16string FErrorText;
  TErrorEvent FErrorEvent;
};
