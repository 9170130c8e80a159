// The stored text of a run: one pointer in the run, the length and capacity
// in front of the characters in one heap block (none while empty). A run
// list holds millions of these, most never edited after the load.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TZEQRunText {
 public:
  TZEQRunText() = default;
  TZEQRunText(const TZEQRunText& AOther) { assign(AOther.view()); }
  TZEQRunText(TZEQRunText&& AOther) noexcept : FBlock(AOther.FBlock) { AOther.FBlock = nullptr; }
  TZEQRunText& operator=(const TZEQRunText& AOther) {
    assign(AOther.view());
    return *this;
  }
  TZEQRunText& operator=(TZEQRunText&& AOther) noexcept;
  TZEQRunText& operator=(std::u16string_view AValue) {
    assign(AValue);
    return *this;
  }
  ~TZEQRunText() { Free(FBlock); }

  size_t size() const { return FBlock ? FBlock->Size : 0; }
  bool empty() const { return size() == 0; }
  const char16_t* data() const { return FBlock ? Chars(FBlock) : nullptr; }
  char16_t operator[](size_t AIndex) const { return Chars(FBlock)[AIndex]; }
  char16_t front() const { return Chars(FBlock)[0]; }
  char16_t back() const { return Chars(FBlock)[FBlock->Size - 1]; }
  std::u16string_view view() const { return {data(), size()}; }
  operator std::u16string_view() const { return view(); }
  std::u16string substr(size_t APos, size_t ACount = std::u16string_view::npos) const {
    return std::u16string(view().substr(APos, ACount));
  }

  // AValue may lie inside this text.
  void assign(std::u16string_view AValue);
  void assign(size_t ACount, char16_t AChar);
  void append(std::u16string_view AValue);
  TZEQRunText& operator+=(std::u16string_view AValue) {
    append(AValue);
    return *this;
  }
  // Up to ACount characters from APos; nothing when APos is past the end.
  void erase(size_t APos, size_t ACount);
  void clear();

 private:
  struct TBlock {
    uint32_t Size;
    uint32_t Capacity;
  };
  static char16_t* Chars(TBlock* ABlock) { return reinterpret_cast<char16_t*>(ABlock + 1); }
  static const char16_t* Chars(const TBlock* ABlock) { return reinterpret_cast<const char16_t*>(ABlock + 1); }
  // Raises past the length a run can hold.
  static TBlock* Allocate(size_t ACapacity);
  static void Free(TBlock* ABlock);

  TBlock* FBlock = nullptr;
};
