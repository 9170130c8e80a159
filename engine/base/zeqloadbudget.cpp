/*
 * Keeps the name of the part being read and the thread's current budget. Both scopes save what
 * they replace and put it back, so nested ones must end in reverse order.
 */
#include "base/zeqloadbudget.h"

#include <cstring>
#include <exception>

namespace zeq {

namespace {

void CopyName(char (&ATo)[64], const char* AFrom) noexcept {
  size_t n = AFrom ? std::strlen(AFrom) : 0;
  // A name of 70 bytes keeps its first 63, leaving room for the terminator.
  if (n > sizeof ATo - 1) n = sizeof ATo - 1;
  if (n) std::memcpy(ATo, AFrom, n);
  ATo[n] = '\0';
}

}  // namespace

ELoadBudget::ELoadBudget(const char* APart) noexcept { CopyName(FPart, APart); }

void TLoadBudget::Refuse() const { throw ELoadBudget(FPart); }

void TLoadBudget::Reset(uint64_t ALimit) noexcept {
  FLimit = ALimit;
  FUsed = FPeak = FCharges = FFailAt = 0;
  FPart[0] = '\0';
}

void TLoadBudget::SetPart(const char* AName) noexcept { CopyName(FPart, AName); }

TLoadBudgetScope::TLoadBudgetScope(TLoadBudget& ABudget) noexcept : FWas(TLoadBudget::tCurrent) {
  TLoadBudget::tCurrent = &ABudget;
}

TLoadBudgetScope::~TLoadBudgetScope() { TLoadBudget::tCurrent = FWas; }

TLoadPartScope::TLoadPartScope(const char* AName) noexcept
    : FBudget(TLoadBudget::tCurrent), FExceptions(std::uncaught_exceptions()) {
  if (!FBudget) return;
  CopyName(FWas, FBudget->Part());
  FBudget->SetPart(AName);
}

TLoadPartScope::~TLoadPartScope() {
  // A count above the one at construction means an exception is unwinding this scope, so the inner
  // name stays.
  if (FBudget && std::uncaught_exceptions() <= FExceptions) FBudget->SetPart(FWas);
}

}  // namespace zeq
