#include "model/zeqruntext.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "base/zeqcore.h"

TZEQRunText& TZEQRunText::operator=(TZEQRunText&& AOther) noexcept {
  if (this != &AOther) {
    Free(FBlock);
    FBlock = AOther.FBlock;
    AOther.FBlock = nullptr;
  }
  return *this;
}

TZEQRunText::TBlock* TZEQRunText::Allocate(size_t ACapacity) {
  // Positions in a paragraph are 32-bit signed.
  if (ACapacity > size_t(std::numeric_limits<int32_t>::max())) throw zeq::Exception("Run text over size limit");
  auto* block = static_cast<TBlock*>(::operator new(sizeof(TBlock) + ACapacity * sizeof(char16_t)));
  block->Size = 0;
  block->Capacity = uint32_t(ACapacity);
  return block;
}

void TZEQRunText::Free(TBlock* ABlock) {
  if (ABlock) ::operator delete(ABlock);
}

void TZEQRunText::assign(std::u16string_view AValue) {
  if (AValue.empty()) {
    clear();
    return;
  }
  // The block is kept unless the text would fill less than half of it: a
  // run cut short (a split's head and tail) gives the rest back.
  if (FBlock && FBlock->Capacity >= AValue.size() && AValue.size() >= FBlock->Capacity / 2) {
    std::memmove(Chars(FBlock), AValue.data(), AValue.size() * sizeof(char16_t));
    FBlock->Size = uint32_t(AValue.size());
    return;
  }
  // AValue may point into the old block: copied before the block goes.
  TBlock* block = Allocate(AValue.size());
  std::memcpy(Chars(block), AValue.data(), AValue.size() * sizeof(char16_t));
  block->Size = uint32_t(AValue.size());
  std::swap(block, FBlock);
  Free(block);
}

void TZEQRunText::assign(size_t ACount, char16_t AChar) {
  if (ACount == 0) {
    clear();
    return;
  }
  if (!FBlock || FBlock->Capacity < ACount) {
    TBlock* block = Allocate(ACount);
    Free(FBlock);
    FBlock = block;
  }
  std::fill_n(Chars(FBlock), ACount, AChar);
  FBlock->Size = uint32_t(ACount);
}

void TZEQRunText::append(std::u16string_view AValue) {
  if (AValue.empty()) return;
  const size_t size = this->size();
  if (AValue.size() > size_t(std::numeric_limits<int32_t>::max()) - size)
    throw zeq::Exception("Run text over size limit");
  if (FBlock && FBlock->Capacity >= size + AValue.size()) {
    std::memmove(Chars(FBlock) + size, AValue.data(), AValue.size() * sizeof(char16_t));
    FBlock->Size = uint32_t(size + AValue.size());
    return;
  }
  // AValue may point into the old block: copy it before the block goes.
  const size_t doubled = std::min(size_t(FBlock ? FBlock->Capacity : 0) * 2, size_t(std::numeric_limits<int32_t>::max()));
  TBlock* block = Allocate(std::max(size + AValue.size(), doubled));
  if (size) std::memcpy(Chars(block), Chars(FBlock), size * sizeof(char16_t));
  std::memcpy(Chars(block) + size, AValue.data(), AValue.size() * sizeof(char16_t));
  block->Size = uint32_t(size + AValue.size());
  std::swap(block, FBlock);
  Free(block);
}

void TZEQRunText::erase(size_t APos, size_t ACount) {
  const size_t size = this->size();
  if (APos >= size) return;
  const size_t n = std::min(ACount, size - APos);
  if (n == 0) return;
  std::memmove(Chars(FBlock) + APos, Chars(FBlock) + APos + n, (size - APos - n) * sizeof(char16_t));
  FBlock->Size = uint32_t(size - n);
}

void TZEQRunText::clear() {
  Free(FBlock);
  FBlock = nullptr;
}
