// The engine's collector of numbered diagnostics of document content.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/zeqcore.h"

enum TZEQErrorLevel : uint8_t { aelMessage, aelHint, aelWarning, aelError, aelFatal, aelDebug };

// A set of levels: bit n for the level of ordinal n.
class TZEQErrorLevels {
 public:
  constexpr TZEQErrorLevels() = default;
  constexpr TZEQErrorLevels(std::initializer_list<TZEQErrorLevel> ALevels) {
    for (TZEQErrorLevel l : ALevels) Include(l);
  }
  static constexpr TZEQErrorLevels All() { return FromBits(0x3F); }
  static constexpr TZEQErrorLevels FromBits(uint8_t ABits) {
    TZEQErrorLevels s;
    s.FBits = ABits & 0x3F;
    return s;
  }
  constexpr bool Contains(TZEQErrorLevel ALevel) const { return (FBits >> ALevel) & 1; }
  constexpr void Include(TZEQErrorLevel ALevel) { FBits = uint8_t(FBits | (1u << ALevel)); }
  constexpr void Exclude(TZEQErrorLevel ALevel) { FBits = uint8_t(FBits & ~(1u << ALevel)); }
  constexpr uint8_t Bits() const { return FBits; }
  constexpr bool operator==(const TZEQErrorLevels&) const = default;

 private:
  uint8_t FBits = 0;
};

// Raised by the manager for a level switched to raising; the message is the
// collected text in UTF-8.
class ZEQException : public zeq::Exception {
 public:
  using zeq::Exception::Exception;
};

using TZEQErrorEvent =
    std::function<void(void* ASender, TZEQErrorLevel ALevel, int32_t ANumber, const std::u16string& AText)>;

// One collected report.
struct TZEQErrorEntry {
  std::u16string FText;
  int32_t FNumber = 0;
};

// Numbers: 1000-1999 messages, 3000-3999 warnings, 4000-4999 errors. Warnings
// and errors are counted and their texts collected; hints, fatal errors and
// debug texts are ignored. Nothing raises unless a level is in Exception().
// Texts of the document only ever fill a "%s" of a fixed format.
class TZEQErrorManager {
 public:
  TZEQErrorManager() = default;
  virtual ~TZEQErrorManager() = default;

  // Counters and texts emptied; levels, raising levels and OnError stay.
  void Clear();

  void Message(std::u16string_view AText);
  void Hint(std::u16string_view, int32_t) {}
  void Hint(std::initializer_list<std::u16string_view>, int32_t) {}
  void Warning(std::u16string_view AText, int32_t AErrorNo);
  // Reports of the engine's own checks (3600..3699) keep the text the caller gives.
  static constexpr int32_t OwnTextFirst = 3600, OwnTextLast = 3699;
  // Fills the fixed format of AErrorNo (3501, 3503, 3508, 3511, 3516, 3518,
  // 3519, 3521, 3522) from AArgs; any other number does nothing.
  void Warning(std::initializer_list<std::u16string_view> AArgs, int32_t AErrorNo);
  void Error(std::u16string_view AText, int32_t AErrorNo);
  // Only 4500 has a format; any other number does nothing.
  void Error(std::initializer_list<std::u16string_view> AArgs, int32_t AErrorNo);
  void Fatal(std::u16string_view, int32_t) {}
  void Fatal(std::initializer_list<std::u16string_view>, int32_t) {}
  void Debug(std::u16string_view) {}

  // Append the collected texts of a band, in collection order.
  void GetMessages(std::vector<std::u16string>& AList) const { GetBand(AList, 1000, 1999); }
  void GetWarnings(std::vector<std::u16string>& AList) const { GetBand(AList, 3000, 3999); }
  void GetErrors(std::vector<std::u16string>& AList) const { GetBand(AList, 4000, 4999); }

  const std::vector<TZEQErrorEntry>& Text() const { return FText; }
  TZEQErrorLevels Levels() const { return FLevels; }
  void SetLevels(TZEQErrorLevels AValue) { FLevels = AValue; }
  TZEQErrorLevels Exception() const { return FException; }
  void SetException(TZEQErrorLevels AValue) { FException = AValue; }

  int32_t MessageCount() const { return FMsgCount; }
  int32_t HintCount() const { return FHintCount; }
  int32_t WarningCount() const { return FWarnCount; }
  int32_t ErrorCount() const { return FErrorCount; }
  int32_t FatalCount() const { return FFatalCount; }
  // Hints, warnings, errors and fatal errors (messages excluded).
  int32_t Count() const { return FHintCount + FWarnCount + FErrorCount + FFatalCount; }

  // Stored and read back only: the manager never calls it.
  const TZEQErrorEvent& OnError() const { return FErrorEvent; }
  void SetOnError(TZEQErrorEvent AValue) { FErrorEvent = std::move(AValue); }

 private:
  void Collect(TZEQErrorLevel ALevel, std::u16string AText, int32_t ANumber);
  void GetBand(std::vector<std::u16string>& AList, int32_t AFrom, int32_t ATo) const;

  std::vector<TZEQErrorEntry> FText;
  TZEQErrorLevels FLevels = TZEQErrorLevels::All();
  TZEQErrorLevels FException;
  int32_t FMsgCount = 0;
  int32_t FHintCount = 0;
  int32_t FWarnCount = 0;
  int32_t FErrorCount = 0;
  int32_t FFatalCount = 0;
  TZEQErrorEvent FErrorEvent;
};

class TZRBErrorManager : public TZEQErrorManager {};

namespace zeq {
// Replaces each "%s" of AFormat, in order, by the next of AArgs (missing ones
// by ""); "%%" gives "%". The arguments are copied as they are, never read as
// formats themselves.
std::u16string FillFormat(std::u16string_view AFormat, std::initializer_list<std::u16string_view> AArgs);
}  // namespace zeq
