// The memory budget of one document load. Everything a load makes counts
// against it as it is made: element objects, their lists' room and the texts
// they keep by their real size in bytes, given back when they are freed, as
// are the XML reader's window and the room of a long text or attribute
// value while the reader holds it; the model's paragraphs, runs, cells,
// rows, tables, range marks, graphics, text boxes, pictures, hyperlink
// targets, styles, list levels, sections, tab stops, fields, runs' own
// properties and tracked changes, and the package's archive entries,
// relationship items and content types, by a fixed cost each and their
// texts by size (they stay). A fixed cost is within a factor of 2 of what
// the item takes on a 64-bit glibc heap (a run that holds a single mark or
// tab up to 3, as it also counts against the runs' cap), so a refused load
// has used at least a third of its budget, mostly a half. Past the budget
// the charge that would pass it throws ELoadBudget, a std::bad_alloc as an
// allocation function must throw; the load that set the budget turns it
// into "Document is too large: " and the part being read.
//
// The budget in use is the one of the innermost TLoadBudgetScope on this
// thread; without one, charges count nowhere. Charging never allocates, and
// neither does giving back, so teardown and error paths stay free of both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace zeq {

// A charge past the budget (or the one a test made fail).
class ELoadBudget : public std::bad_alloc {
 public:
  explicit ELoadBudget(const char* APart) noexcept;
  const char* what() const noexcept override { return "Document is too large"; }
  // The part being read when the budget ran out; empty when none was named.
  const char* Part() const noexcept { return FPart; }

 private:
  char FPart[64];
};

class TLoadBudget {
 public:
  explicit TLoadBudget(uint64_t ALimit = 0) noexcept : FLimit(ALimit) {}
  TLoadBudget(const TLoadBudget&) = delete;
  TLoadBudget& operator=(const TLoadBudget&) = delete;
  // A fresh budget of ALimit bytes, nothing charged, no charge set to fail.
  void Reset(uint64_t ALimit) noexcept;

  // Counts ABytes more; throws ELoadBudget, counting nothing, when that
  // passes the limit.
  void Charge(size_t ABytes) {
    ++FCharges;
    if (FCharges == FFailAt || ABytes > FLimit - FUsed) [[unlikely]]
      Refuse();
    FUsed += ABytes;
    if (FUsed > FPeak) FPeak = FUsed;
  }
  // Gives back bytes charged before (never below zero).
  void Credit(size_t ABytes) noexcept { FUsed -= ABytes < FUsed ? ABytes : FUsed; }

  uint64_t Limit() const noexcept { return FLimit; }
  uint64_t Used() const noexcept { return FUsed; }
  uint64_t Peak() const noexcept { return FPeak; }
  // Charges made so far (each call of Charge counts one).
  uint64_t Charges() const noexcept { return FCharges; }
  // For tests: the charge of that number (1 the first) fails as if past the
  // limit; 0 fails none.
  void FailAt(uint64_t ACharge) noexcept { FFailAt = ACharge; }

  // The part being read, named in the error (kept to its first 63 bytes).
  const char* Part() const noexcept { return FPart; }
  void SetPart(const char* AName) noexcept;

  // The budget of the innermost scope on this thread; null outside any.
  static TLoadBudget* Current() noexcept { return tCurrent; }

 private:
  friend class TLoadBudgetScope;
  friend class TLoadPartScope;
  // Element objects charge and give back on every allocation: the budget in
  // use is read inline.
  static inline thread_local TLoadBudget* tCurrent = nullptr;
  [[noreturn]] void Refuse() const;
  uint64_t FLimit;
  uint64_t FUsed = 0, FPeak = 0, FCharges = 0, FFailAt = 0;
  char FPart[64] = {};
};

// Makes a budget the current one on this thread for its lifetime.
class TLoadBudgetScope {
 public:
  explicit TLoadBudgetScope(TLoadBudget& ABudget) noexcept;
  ~TLoadBudgetScope();
  TLoadBudgetScope(const TLoadBudgetScope&) = delete;
  TLoadBudgetScope& operator=(const TLoadBudgetScope&) = delete;

 private:
  TLoadBudget* FWas;
};

// Names the part being read in the current budget for its lifetime; left
// by an exception, the name stays for the handler that reports it.
class TLoadPartScope {
 public:
  explicit TLoadPartScope(const char* AName) noexcept;
  ~TLoadPartScope();
  TLoadPartScope(const TLoadPartScope&) = delete;
  TLoadPartScope& operator=(const TLoadPartScope&) = delete;

 private:
  TLoadBudget* FBudget;
  int FExceptions;
  char FWas[64];
};

// What a heap block of ABytes takes: the allocator's header and its 16-byte
// steps, at least 32 bytes.
constexpr size_t HeapCost(size_t ABytes) { return ABytes <= 24 ? 32 : (ABytes + 8 + 15) & ~size_t(15); }

// What a UTF-16 text of AUnits takes beyond its string: nothing within the
// string's own room, else its heap block.
constexpr size_t TextHeapCost(size_t AUnits) { return AUnits <= 7 ? 0 : HeapCost((AUnits + 1) * sizeof(char16_t)); }

// Charge and Credit of the current budget; nothing outside a scope.
inline void ChargeLoad(size_t ABytes) {
  if (TLoadBudget* b = TLoadBudget::Current()) b->Charge(ABytes);
}
inline void CreditLoad(size_t ABytes) noexcept {
  if (TLoadBudget* b = TLoadBudget::Current()) b->Credit(ABytes);
}

}  // namespace zeq
