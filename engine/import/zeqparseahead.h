// The main document part parsed on a thread of its own while the calling
// thread reads what is parsed: the body's streamed items (block items, rows
// of its tables, content of its paragraphs) go to the caller's handlers in
// document order, as the parse on the caller's thread would hand them over,
// in batches of a hundred or so. The reader frees a batch's element objects
// once it has read them, and their blocks go back to the parsing thread,
// which makes its next objects of them. No more than kInFlight batches are
// out at once.
//
// The load's budget (zeq::TLoadBudget) is shared: each thread charges a
// TLoadBudgetShare of it. An error of the parse reaches the caller once the
// items parsed before it are read, as on one thread; an error of a handler
// stops the parse and is raised as it is, once the parsing thread is done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "schema/wml/docxdocument.h"

class TParseAhead {
 public:
  using TOnBlock = std::function<void(const TCT_BlockContent&)>;
  using TOnRow = std::function<void(const TCT_Tbl&, const TCT_RowContent&)>;
  using TOnContent = std::function<void(const TCT_P&, const TEG_PContent&)>;
  // Parses the part into ADoc, set as soon as it is made, with the handlers
  // given, which it runs on the parsing thread, keeping the items they were
  // handed in AKeep. ADoc outlives an error: the reader may still be reading
  // items whose table or paragraph stands in its tree.
  using TParse = std::function<void(TOnBlock, TOnRow, TOnContent, qmtZEQCommon::TOwnedObjects* AKeep,
                                    std::unique_ptr<TDocxDocument>& ADoc)>;

  static constexpr size_t kBatch = 128;     // items per batch, at most
  // Bytes of element objects per batch, at most (as the budget counts them;
  // the last item may pass it): what is out at once stays a few of these.
  static constexpr uint64_t kBatchBytes = 256 << 10;
  static constexpr size_t kInFlight = 4;   // batches out at once
  static constexpr int kSpins = 4000;      // waits of a pause instruction before sleeping
  // Freed blocks the parsing thread keeps for the objects it makes next.
  static constexpr size_t kCacheRoom = size_t(4) << 20;

  TParseAhead(TOnBlock AOnBlock, TOnRow AOnRow, TOnContent AOnContent);
  ~TParseAhead();
  TParseAhead(const TParseAhead&) = delete;
  TParseAhead& operator=(const TParseAhead&) = delete;

  // Runs AParse on a new thread and the handlers here; gives AParse's
  // result. Raises what AParse or a handler raised. Without a thread (one
  // that cannot be started) AParse runs here with the handlers themselves.
  std::unique_ptr<TDocxDocument> Run(const TParse& AParse);

 private:
  enum class TKind : uint8_t { Block, Row, Content };
  struct TEntry {
    TKind Kind;
    const void* Parent;  // the table of a row, the paragraph of a content item
    const void* Item;
  };
  struct TBatch {
    std::vector<TEntry> Entries;
    // Items handed over with these entries or earlier ones, freed by the
    // reader once it has read them (they are in its cache then); their
    // blocks come back to the parsing thread in Blocks.
    qmtZEQCommon::TOwnedObjects Owned;
    qmtZEQCommon::TBlockStash Blocks;
  };
  // Thrown on the parsing thread once the reader has stopped.
  struct TStopped {};

  // Parsing thread.
  void Parse(const TParse& AParse);
  void Add(TKind AKind, const void* AParent, const void* AItem);
  // Hands the batch being filled over; waits for a free one, whose items it
  // frees. Gives false once the reader has stopped.
  bool Publish();
  // Reading thread: the entries of one batch through the handlers.
  void Read(const TBatch& ABatch);

  TOnBlock FOnBlock;
  TOnRow FOnRow;
  TOnContent FOnContent;
  TBatch FBatches[kInFlight];
  qmtZEQCommon::TOwnedObjects FPending;  // handed over since the last batch went
  uint64_t FBatchFrom = 0;               // the parsing thread's budget use when the batch began
  std::unique_ptr<TDocxDocument> FDoc;
  std::exception_ptr FError;

  // Waits until ADone gives true: a short spin first (a batch takes a few
  // dozen microseconds), then asleep until woken by Wake of that flag.
  template <class F>
  void Await(std::atomic<bool>& AAsleep, std::condition_variable& AWoken, F ADone);
  void Wake(std::atomic<bool>& AAsleep, std::condition_variable& AWoken);

  std::mutex FLock;
  std::condition_variable FToReader, FToParser;
  std::atomic<bool> FReaderAsleep{false}, FParserAsleep{false};
  std::atomic<uint64_t> FPublished{0};  // batches handed over
  std::atomic<uint64_t> FRead{0};       // batches read and given back
  std::atomic<bool> FParsed{false};     // the parsing thread has handed over its last batch
  std::atomic<bool> FStop{false};
};
