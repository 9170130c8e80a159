#include "import/zeqparseahead.h"

#include <optional>
#include <system_error>
#include <thread>

#include "base/zeqloadbudget.h"

TParseAhead::TParseAhead(TOnBlock AOnBlock, TOnRow AOnRow, TOnContent AOnContent)
    : FOnBlock(std::move(AOnBlock)), FOnRow(std::move(AOnRow)), FOnContent(std::move(AOnContent)) {
  for (TBatch& b : FBatches) b.Entries.reserve(kBatch);
}

TParseAhead::~TParseAhead() = default;

std::unique_ptr<TDocxDocument> TParseAhead::Run(const TParse& AParse) {
  zeq::TLoadBudget* budget = zeq::TLoadBudget::Current();
  std::optional<zeq::TLoadBudgetShare> mine, theirs;
  if (budget) {
    mine.emplace(*budget);
    theirs.emplace(*budget);
  }
  std::exception_ptr failed;
  {
    std::thread parser;
    try {
      parser = std::thread([this, &AParse, &theirs] {
        std::optional<zeq::TLoadBudgetScope> parserScope;
        if (theirs) parserScope.emplace(*theirs);
        Parse(AParse);
      });
    } catch (const std::system_error&) {
      // No second thread: the parse runs here, as without this class.
      std::unique_ptr<TDocxDocument> doc;
      AParse(FOnBlock, FOnRow, FOnContent, nullptr, doc);
      return doc;
    }
    std::optional<zeq::TLoadBudgetScope> scope;
    if (mine) scope.emplace(*mine);
    try {
      for (uint64_t n = 0;; ++n) {
        Await(FReaderAsleep, FToReader, [&] { return FPublished > n || FParsed; });
        if (FPublished <= n) break;  // FParsed was set after the last batch went
        TBatch& b = FBatches[n % kInFlight];
        Read(b);
        {
          const qmtZEQCommon::TBlockStash::TScope stash(b.Blocks);
          b.Owned.clear();
        }
        FRead = n + 1;
        Wake(FParserAsleep, FToParser);
      }
    } catch (...) {
      failed = std::current_exception();
      FStop = true;
      Wake(FParserAsleep, FToParser);
    }
    parser.join();
  }
  // The shares give back what they did not use; the tree left is freed
  // within the budget itself.
  mine.reset();
  theirs.reset();
  if (failed) std::rethrow_exception(failed);
  if (FError) std::rethrow_exception(FError);
  return std::move(FDoc);
}

void TParseAhead::Read(const TBatch& ABatch) {
  for (const TEntry& e : ABatch.Entries) switch (e.Kind) {
      case TKind::Block: FOnBlock(*static_cast<const TCT_BlockContent*>(e.Item)); break;
      case TKind::Row:
        FOnRow(*static_cast<const TCT_Tbl*>(e.Parent), *static_cast<const TCT_RowContent*>(e.Item));
        break;
      case TKind::Content:
        FOnContent(*static_cast<const TCT_P*>(e.Parent), *static_cast<const TEG_PContent*>(e.Item));
        break;
    }
}

// ---- parsing thread ----------------------------------------------------------------

void TParseAhead::Parse(const TParse& AParse) {
  // Freed a few batches at a time, the blocks of the items are made again.
  qmtZEQCommon::SetBlockCacheRoom(kCacheRoom);
  try {
    // The handlers only queue: a std::function holds the one pointer without
    // allocating.
    AParse([this](const TCT_BlockContent& AItem) { Add(TKind::Block, nullptr, &AItem); },
           [this](const TCT_Tbl& ATbl, const TCT_RowContent& ARow) { Add(TKind::Row, &ATbl, &ARow); },
           [this](const TCT_P& AP, const TEG_PContent& AContent) { Add(TKind::Content, &AP, &AContent); },
           &FPending, FDoc);
  } catch (const TStopped&) {
  } catch (...) {
    FError = std::current_exception();
  }
  // What was parsed before the end (or an error) is read as well.
  if (!FStop) Publish();
  FParsed = true;
  Wake(FReaderAsleep, FToReader);
  Await(FParserAsleep, FToParser, [&] { return FStop || FRead == FPublished; });
  // The reader is done with every item, or has stopped reading.
  for (TBatch& b : FBatches) {
    b.Owned.clear();  // what a reader that stopped left
    b.Blocks.Restock();
    b.Entries.clear();
  }
  FPending.clear();
  // The tree of a parse that failed or was stopped goes only now: the rows
  // and content read until then refer to its tables and paragraphs.
  if (FStop || FError) FDoc.reset();
}

void TParseAhead::Add(TKind AKind, const void* AParent, const void* AItem) {
  if (FStop.load(std::memory_order_relaxed)) throw TStopped{};
  TBatch& b = FBatches[FPublished.load(std::memory_order_relaxed) % kInFlight];
  b.Entries.push_back({AKind, AParent, AItem});  // within the room reserved
  const zeq::TLoadBudget* budget = zeq::TLoadBudget::Current();
  const uint64_t used = budget ? budget->Used() : 0;
  const bool full = b.Entries.size() >= kBatch || (used > FBatchFrom && used - FBatchFrom >= kBatchBytes);
  if (full && !Publish()) throw TStopped{};
}

bool TParseAhead::Publish() {
  if (const zeq::TLoadBudget* budget = zeq::TLoadBudget::Current()) FBatchFrom = budget->Used();
  // FPublished changes on this thread only.
  const uint64_t n = FPublished.load(std::memory_order_relaxed);
  FBatches[n % kInFlight].Owned.swap(FPending);
  FPublished = n + 1;
  Wake(FReaderAsleep, FToReader);
  Await(FParserAsleep, FToParser, [&] { return FStop || n + 1 - FRead < kInFlight; });
  if (FStop) return false;
  // Read and given back: its blocks are made into objects here again.
  TBatch& next = FBatches[(n + 1) % kInFlight];
  next.Owned.clear();
  next.Blocks.Restock();
  next.Entries.clear();
  return true;
}

// The flag and the counters are sequentially consistent: a waiter that
// sets its flag and then finds nothing done, and a waker that finds the
// flag clear after its change, cannot both happen.
template <class F>
void TParseAhead::Await(std::atomic<bool>& AAsleep, std::condition_variable& AWoken, F ADone) {
  for (int i = 0; i < kSpins; ++i) {
    if (ADone()) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::unique_lock<std::mutex> lock(FLock);
  AAsleep = true;
  while (!ADone()) AWoken.wait(lock);
  AAsleep = false;
}

void TParseAhead::Wake(std::atomic<bool>& AAsleep, std::condition_variable& AWoken) {
  if (!AAsleep) return;
  std::lock_guard<std::mutex> lock(FLock);
  AWoken.notify_one();
}
