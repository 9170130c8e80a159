// Deflate of the ZIP entries an archive writes, one entry at a time, its bytes
// given in pieces (zeq::ZipDeflater).
//
// An entry's bytes are cut into chunks of kDeflateChunk by their count alone;
// each chunk is deflated on its own by libdeflate and the chunks' streams are
// joined into one deflate stream: every chunk but the last has the final flag
// of its last block cleared and an empty stored block appended, so it ends on
// a byte; the last block of a stream is found by inflating it block by block
// with zlib. An entry of one chunk is libdeflate's stream of it, deflated on
// the calling thread; the chunks of a longer entry are deflated by a few
// worker threads (started at the first such entry, kept until the deflater
// goes) while the caller goes on, at most kMaxInFlight at a time, and handed
// to the sink in order on the caller's thread. Equal bytes give equal output
// whatever the threads and however the bytes are cut into pieces. Where no
// thread can be started, the chunks are deflated on the calling thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zeq {

class ZipDeflater {
 public:
  static constexpr size_t kDeflateChunk = 256 * 1024;
  // Receives the deflated bytes of the entry in order.
  using TSink = std::function<void(std::string_view)>;

  explicit ZipDeflater(int ALevel);
  // Drops the entry being written and stops the workers.
  ~ZipDeflater();
  ZipDeflater(const ZipDeflater&) = delete;
  ZipDeflater& operator=(const ZipDeflater&) = delete;

  // Starts an entry (dropping one not finished).
  void Begin(TSink ASink);
  void Write(std::string_view ABytes);
  // Ends the entry: every chunk deflated and handed to the sink. Raises the
  // engine's exception when deflating failed.
  void Finish();
  // Drops the entry: chunks not started are dropped, those being deflated
  // waited for; nothing more reaches the sink.
  void Abandon();

  // Of the entry so far: its CRC-32, its bytes, its deflated bytes handed over.
  uint32_t Crc() const { return FCrc; }
  uint64_t Size() const { return FSize; }
  uint64_t PackedSize() const { return FPacked; }

 private:
  struct TJob;
  class TCoder;

  // The pending bytes (a chunk, or with AFinal the rest) as the next chunk.
  void Submit(bool AFinal);
  // Hands finished chunks over in order; waits while more than AMaxInFlight
  // are in flight.
  void Deliver(size_t AMaxInFlight);
  void StartWorkers();
  void Work();

  int FLevel;
  TSink FSink;
  std::string FPending;  // bytes of the chunk being filled
  std::deque<std::unique_ptr<TJob>> FInFlight;  // chunks submitted, in order; the caller's only
  uint32_t FCrc = 0;
  uint64_t FSize = 0;
  uint64_t FPacked = 0;
  std::unique_ptr<TCoder> FCoder;  // the calling thread's
  bool FNoWorkers = false;         // starting them failed

  // Shared with the workers, under FLock.
  std::mutex FLock;
  std::condition_variable FWake;  // work queued, or stop
  std::condition_variable FDone;  // a chunk finished
  std::deque<TJob*> FQueue;       // submitted, not yet taken by a worker
  int FBusy = 0;                  // chunks a worker is deflating
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

}  // namespace zeq
