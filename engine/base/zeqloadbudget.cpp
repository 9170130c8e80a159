#include "base/zeqloadbudget.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace zeq {

namespace {

void CopyName(char (&ATo)[64], const char* AFrom) noexcept {
  size_t n = AFrom ? std::strlen(AFrom) : 0;
  if (n > sizeof ATo - 1) n = sizeof ATo - 1;
  if (n) std::memcpy(ATo, AFrom, n);
  ATo[n] = '\0';
}

}  // namespace

ELoadBudget::ELoadBudget(const char* APart) noexcept { CopyName(FPart, APart); }

void TLoadBudget::Grow(size_t ABytes) {
  if (FShared && FCharges != FFailAt) {
    std::lock_guard<std::mutex> lock(FShared->FLock);
    const uint64_t lack = ABytes - (FLimit - FUsed), room = FShared->FLimit - FShared->FUsed;
    if (lack <= room) {
      const uint64_t grant = std::min(room, std::max(lack, TLoadBudgetShare::kGrant));
      FShared->FUsed += grant;
      if (FShared->FUsed > FShared->FPeak) FShared->FPeak = FShared->FUsed;
      FLimit += grant;
      return;
    }
  }
  throw ELoadBudget(FPart);
}

void TLoadBudget::CreditShare(size_t ABytes) noexcept {
  if (ABytes <= FUsed) {
    FUsed -= ABytes;
  } else {
    FLimit += ABytes - FUsed;  // charged by another share: room here now
    FUsed = 0;
  }
  if (FLimit - FUsed <= TLoadBudgetShare::kKeep) return;
  const uint64_t back = FLimit - FUsed - TLoadBudgetShare::kGrant;
  std::lock_guard<std::mutex> lock(FShared->FLock);
  FShared->FUsed -= std::min(back, FShared->FUsed);
  FLimit -= back;
}

TLoadBudgetShare::TLoadBudgetShare(TLoadBudget& AShared) noexcept : TLoadBudget(0) {
  FShared = &AShared;
  CopyName(FPart, AShared.Part());
}

TLoadBudgetShare::~TLoadBudgetShare() {
  std::lock_guard<std::mutex> lock(FShared->FLock);
  const uint64_t unused = FLimit - std::min(FUsed, FLimit);
  FShared->FUsed -= std::min(unused, FShared->FUsed);
}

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
  if (FBudget && std::uncaught_exceptions() <= FExceptions) FBudget->SetPart(FWas);
}

}  // namespace zeq
