// Element objects and lists go through a per-thread block cache.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "xml/qmtzeqcommon.h"

namespace {

// Elements of a few sizes, each with a member that owns heap memory.
template <size_t N>
class TSized : public qmtZEQCommon::TQMTBase {
 public:
  explicit TSized(int AValue) : Text(std::to_string(AValue) + std::string(40, 'x')) { Bytes.fill(char(AValue)); }
  std::string Text;
  std::array<char, N> Bytes{};
};

using TOwned = std::vector<std::unique_ptr<qmtZEQCommon::TQMTBase>>;

// Four objects per value: three elements and one list (kept as an element
// that owns it).
class TWithList : public qmtZEQCommon::TQMTBase {
 public:
  std::unique_ptr<qmtZEQCommon::TQMTBaseObjectList> List = std::make_unique<qmtZEQCommon::TQMTBaseObjectList>(nullptr);
};

void Make(TOwned& AOut, int ACount) {
  for (int i = 0; i < ACount; ++i) {
    AOut.push_back(std::make_unique<TSized<8>>(i));
    AOut.push_back(std::make_unique<TSized<200>>(i));
    AOut.push_back(std::make_unique<TSized<2000>>(i));  // beyond the cached sizes
    AOut.push_back(std::make_unique<TWithList>());
  }
}

bool Intact(const TOwned& AObjects) {
  for (size_t i = 0; i < AObjects.size(); i += 4) {
    const int v = int(i / 4);
    const auto* small = static_cast<const TSized<8>*>(AObjects[i].get());
    const auto* large = static_cast<const TSized<2000>*>(AObjects[i + 2].get());
    if (small->Text != std::to_string(v) + std::string(40, 'x') || small->Bytes[7] != char(v)) return false;
    if (large->Bytes[1999] != char(v)) return false;
  }
  return true;
}

TEST(RecycledObjects, ReusedBlocksStartFreshAndCrossThreads) {
  TOwned first;
  Make(first, 500);
  first.clear();  // into this thread's cache (as far as it holds them)
  TOwned second;
  Make(second, 500);
  EXPECT_TRUE(Intact(second));

  // Made by a thread that ends before they are freed, and freed by a thread
  // that ends afterwards: every block stays a heap block of its own.
  TOwned made;
  std::thread([&] { Make(made, 300); }).join();
  EXPECT_TRUE(Intact(made));
  std::thread([&] {
    made.clear();
    TOwned local;
    Make(local, 100);
    EXPECT_TRUE(Intact(local));
  }).join();
  second.clear();
  Make(made, 10);
  EXPECT_TRUE(Intact(made));
}

}  // namespace
