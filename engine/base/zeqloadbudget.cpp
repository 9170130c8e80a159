#include "base/zeqloadbudget.h"

#include <cstring>
#include <exception>

namespace zeq {

namespace {

thread_local TLoadBudget* tCurrent = nullptr;

void CopyName(char (&ATo)[64], const char* AFrom) noexcept {
  size_t n = AFrom ? std::strlen(AFrom) : 0;
  if (n > sizeof ATo - 1) n = sizeof ATo - 1;
  if (n) std::memcpy(ATo, AFrom, n);
  ATo[n] = '\0';
}

}  // namespace

ELoadBudget::ELoadBudget(const char* APart) noexcept { CopyName(FPart, APart); }

void TLoadBudget::Charge(size_t ABytes) {
  ++FCharges;
  if (FCharges == FFailAt || ABytes > FLimit - FUsed) throw ELoadBudget(FPart);
  FUsed += ABytes;
  if (FUsed > FPeak) FPeak = FUsed;
}

void TLoadBudget::Reset(uint64_t ALimit) noexcept {
  FLimit = ALimit;
  FUsed = FPeak = FCharges = FFailAt = 0;
  FPart[0] = '\0';
}

void TLoadBudget::SetPart(const char* AName) noexcept { CopyName(FPart, AName); }

TLoadBudget* TLoadBudget::Current() noexcept { return tCurrent; }

TLoadBudgetScope::TLoadBudgetScope(TLoadBudget& ABudget) noexcept : FWas(tCurrent) { tCurrent = &ABudget; }

TLoadBudgetScope::~TLoadBudgetScope() { tCurrent = FWas; }

TLoadPartScope::TLoadPartScope(const char* AName) noexcept
    : FBudget(tCurrent), FExceptions(std::uncaught_exceptions()) {
  if (!FBudget) return;
  CopyName(FWas, FBudget->Part());
  FBudget->SetPart(AName);
}

TLoadPartScope::~TLoadPartScope() {
  if (FBudget && std::uncaught_exceptions() <= FExceptions) FBudget->SetPart(FWas);
}

}  // namespace zeq
