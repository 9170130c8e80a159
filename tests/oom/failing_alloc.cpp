#include "failing_alloc.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZEQ_OOM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEQ_OOM_ASAN 1
#endif
#endif

namespace {

std::atomic<bool> gArmed{false};
std::atomic<bool> gFailed{false};
std::atomic<uint64_t> gCount{0};
std::atomic<uint64_t> gFailAt{0};

// Counts one allocation; true for the one that is to fail.
bool Fails() noexcept {
  if (!gArmed.load(std::memory_order_relaxed)) return false;
  const uint64_t n = gCount.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n != gFailAt.load(std::memory_order_relaxed)) return false;
  gFailed.store(true, std::memory_order_relaxed);
  return true;
}

}  // namespace

#ifndef ZEQ_OOM_ASAN
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t ASize) {
  if (Fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(ASize);
}
void* calloc(size_t ACount, size_t ASize) {
  if (Fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(ACount, ASize);
}
void* realloc(void* APointer, size_t ASize) {
  if (Fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(APointer, ASize);
}
void free(void* APointer) { __libc_free(APointer); }
void* memalign(size_t AAlign, size_t ASize) {
  if (Fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_memalign(AAlign, ASize);
}
void* aligned_alloc(size_t AAlign, size_t ASize) { return memalign(AAlign, ASize); }
int posix_memalign(void** AOut, size_t AAlign, size_t ASize) {
  if (Fails()) return ENOMEM;
  void* p = __libc_memalign(AAlign, ASize);
  if (!p) return ENOMEM;
  *AOut = p;
  return 0;
}
}

namespace {
void* RawAlloc(size_t ASize) { return __libc_malloc(ASize ? ASize : 1); }
void* RawAligned(size_t ASize, size_t AAlign) { return __libc_memalign(AAlign, ASize ? ASize : 1); }
void RawFree(void* APointer) { __libc_free(APointer); }
}  // namespace
#else
namespace {
void* RawAlloc(size_t ASize) { return std::malloc(ASize ? ASize : 1); }
void* RawAligned(size_t ASize, size_t AAlign) {
  return std::aligned_alloc(AAlign, (ASize + AAlign - 1) / AAlign * AAlign ?: AAlign);
}
void RawFree(void* APointer) { std::free(APointer); }
}  // namespace
#endif

namespace {
void* New(size_t ASize) {
  void* p = Fails() ? nullptr : RawAlloc(ASize);
  if (!p) throw std::bad_alloc();
  return p;
}
void* NewAligned(size_t ASize, std::align_val_t AAlign) {
  void* p = Fails() ? nullptr : RawAligned(ASize, size_t(AAlign));
  if (!p) throw std::bad_alloc();
  return p;
}
void* NewNoThrow(size_t ASize) noexcept { return Fails() ? nullptr : RawAlloc(ASize); }
void* NewAlignedNoThrow(size_t ASize, std::align_val_t AAlign) noexcept {
  return Fails() ? nullptr : RawAligned(ASize, size_t(AAlign));
}
}  // namespace

void* operator new(size_t ASize) { return New(ASize); }
void* operator new[](size_t ASize) { return New(ASize); }
void* operator new(size_t ASize, const std::nothrow_t&) noexcept { return NewNoThrow(ASize); }
void* operator new[](size_t ASize, const std::nothrow_t&) noexcept { return NewNoThrow(ASize); }
void* operator new(size_t ASize, std::align_val_t AAlign) { return NewAligned(ASize, AAlign); }
void* operator new[](size_t ASize, std::align_val_t AAlign) { return NewAligned(ASize, AAlign); }
void* operator new(size_t ASize, std::align_val_t AAlign, const std::nothrow_t&) noexcept {
  return NewAlignedNoThrow(ASize, AAlign);
}
void* operator new[](size_t ASize, std::align_val_t AAlign, const std::nothrow_t&) noexcept {
  return NewAlignedNoThrow(ASize, AAlign);
}
void operator delete(void* APointer) noexcept { RawFree(APointer); }
void operator delete[](void* APointer) noexcept { RawFree(APointer); }
void operator delete(void* APointer, size_t) noexcept { RawFree(APointer); }
void operator delete[](void* APointer, size_t) noexcept { RawFree(APointer); }
void operator delete(void* APointer, const std::nothrow_t&) noexcept { RawFree(APointer); }
void operator delete[](void* APointer, const std::nothrow_t&) noexcept { RawFree(APointer); }
void operator delete(void* APointer, std::align_val_t) noexcept { RawFree(APointer); }
void operator delete[](void* APointer, std::align_val_t) noexcept { RawFree(APointer); }
void operator delete(void* APointer, size_t, std::align_val_t) noexcept { RawFree(APointer); }
void operator delete[](void* APointer, size_t, std::align_val_t) noexcept { RawFree(APointer); }

namespace oomtest {

void Arm(uint64_t AFailAt) {
  gFailed.store(false);
  gCount.store(0);
  gFailAt.store(AFailAt);
  gArmed.store(true);
}

uint64_t Disarm() {
  gArmed.store(false);
  return gCount.load();
}

bool Failed() { return gFailed.load(); }

bool ReplacesMalloc() {
#ifdef ZEQ_OOM_ASAN
  return false;
#else
  return true;
#endif
}

}  // namespace oomtest
