// The document a load fills: the body's items (paragraphs and tables) as their
// plain texts, in order. Stands where the logical document editor will stand:
// same calls (Clear, BeginUpdate, EndUpdate, PlainText).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TWordmillDocument {
 public:
  // Leaves the document without any item.
  void Clear();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  uint32_t UpdateCount() const { return FUpdateCount; }

  // Appends one body item: a paragraph's text, or a table's text (rows joined
  // by CR LF, cells by tab).
  void AddItem(std::u16string AText) { FItems.push_back(std::move(AText)); }
  size_t ItemCount() const { return FItems.size(); }
  const std::u16string& Item(size_t AIndex) const { return FItems.at(AIndex); }

  // The items joined by CR LF.
  std::u16string PlainText() const;

 private:
  std::vector<std::u16string> FItems;
  uint32_t FUpdateCount = 0;
};

// Ends an update whatever way the scope is left.
class TUpdateScope {
 public:
  explicit TUpdateScope(TWordmillDocument& ADoc) : FDoc(ADoc) { FDoc.BeginUpdate(); }
  ~TUpdateScope() { FDoc.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TWordmillDocument& FDoc;
};
