#include "package/zeqzipdeflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "base/zeqcore.h"

namespace zeq {

namespace {

// Worker threads at most, and chunks submitted and not yet handed over at
// most (bounds the memory an entry holds).
constexpr unsigned kMaxWorkers = 4;
constexpr size_t kMaxInFlight = 2 * kMaxWorkers;
// The empty stored block that ends a chunk's stream on a byte: after its
// three header bits and the padding, LEN 0 and NLEN 0xFFFF.
constexpr char kEmptyStored[] = {'\0', '\0', '\xFF', '\xFF'};

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

struct ZipDeflater::TJob {
  std::string In;   // freed once deflated
  std::string Out;
  size_t Size = 0;  // of In
  uint32_t Crc = 0;
  bool Final = false;
  bool Done = false;  // under FLock once submitted to the workers
  std::exception_ptr Error;
};

// What one thread deflates with: its compressor, the inflater that finds a
// stream's last block and that inflater's output space.
class ZipDeflater::TCoder {
 public:
  explicit TCoder(int ALevel) : FCompressor(libdeflate_alloc_compressor(ALevel)) {
    if (!FCompressor) throw std::bad_alloc();
    if (inflateInit2(&FInflate, -15) != Z_OK) throw std::bad_alloc();
  }
  ~TCoder() { inflateEnd(&FInflate); }
  TCoder(const TCoder&) = delete;
  TCoder& operator=(const TCoder&) = delete;

  void Deflate(TJob& AJob) {
    const std::string& in = AJob.In;
    AJob.Size = in.size();
    AJob.Crc = uint32_t(libdeflate_crc32(0, in.data(), in.size()));
    AJob.Out.resize(libdeflate_deflate_compress_bound(FCompressor.get(), in.size()) + 1 + sizeof kEmptyStored);
    size_t packed = libdeflate_deflate_compress(FCompressor.get(), in.data(), in.size(), AJob.Out.data(), AJob.Out.size());
    if (packed == 0) throw Exception("ZIP entry cannot be deflated");
    if (!AJob.Final) packed = Unfinal(AJob.Out, packed);
    AJob.Out.resize(packed);
    std::string().swap(AJob.In);
  }

 private:
  // Makes the complete stream of AOut's first ASize bytes one that goes on:
  // the final flag of its last block cleared, an empty stored block after
  // that block's end. Gives the new size.
  size_t Unfinal(std::string& AOut, size_t ASize) {
    if (inflateReset(&FInflate) != Z_OK) throw Exception("ZIP entry cannot be deflated");
    FScratch.resize(kDeflateChunk);
    FInflate.next_in = reinterpret_cast<Bytef*>(AOut.data());
    FInflate.avail_in = uInt(ASize);
    // Inflating with Z_BLOCK stops after each block; data_type then has bit
    // 128, bit 64 when that block was the last one, and in its low bits the
    // bits of the last byte taken not used yet.
    uint64_t last = 0;  // bit where the block being inflated starts
    uint64_t end = 0;   // bit after the last block
    for (;;) {
      FInflate.next_out = reinterpret_cast<Bytef*>(FScratch.data());
      FInflate.avail_out = uInt(FScratch.size());
      const int r = inflate(&FInflate, Z_BLOCK);
      if (r != Z_OK) throw Exception("ZIP entry cannot be deflated");
      const int type = FInflate.data_type;
      if (!(type & 128)) continue;
      const uint64_t at = uint64_t(FInflate.total_in) * 8 - uint64_t(type & 63);
      if (!(type & 64)) {
        last = at;
        continue;
      }
      end = at;
      break;
    }
    if (FInflate.total_in != ASize || end <= last) throw Exception("ZIP entry cannot be deflated");
    AOut[size_t(last / 8)] = char(uint8_t(AOut[size_t(last / 8)]) & ~(1u << (last % 8)));
    if (end % 8) AOut[size_t(end / 8)] = char(uint8_t(AOut[size_t(end / 8)]) & ((1u << (end % 8)) - 1));
    // The stored block's three header bits (all zero) from the end on, padded to a byte.
    size_t size = size_t((end + 3 + 7) / 8);
    if (size > ASize) AOut[ASize] = '\0';
    std::copy(std::begin(kEmptyStored), std::end(kEmptyStored), AOut.begin() + std::ptrdiff_t(size));
    return size + sizeof kEmptyStored;
  }

  std::unique_ptr<libdeflate_compressor, CompressorFree> FCompressor;
  z_stream FInflate{};
  std::string FScratch;
};

ZipDeflater::ZipDeflater(int ALevel) : FLevel(ALevel), FCoder(std::make_unique<TCoder>(ALevel)) {}

ZipDeflater::~ZipDeflater() {
  Abandon();
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FWake.notify_all();
  for (std::thread& t : FThreads) t.join();
}

void ZipDeflater::Begin(TSink ASink) {
  Abandon();
  FSink = std::move(ASink);
  FCrc = 0;
  FSize = 0;
  FPacked = 0;
}

void ZipDeflater::Write(std::string_view ABytes) {
  FSize += ABytes.size();
  while (!ABytes.empty()) {
    // A full chunk is submitted only when more bytes follow it: the last
    // chunk is the one Finish finds pending.
    if (FPending.size() == kDeflateChunk) Submit(false);
    const size_t n = std::min(ABytes.size(), kDeflateChunk - FPending.size());
    if (FPending.capacity() < kDeflateChunk) FPending.reserve(kDeflateChunk);
    FPending.append(ABytes.data(), n);
    ABytes.remove_prefix(n);
  }
}

void ZipDeflater::Finish() {
  Submit(true);
  Deliver(0);
  FSink = nullptr;
}

void ZipDeflater::Abandon() {
  {
    std::unique_lock<std::mutex> lock(FLock);
    FQueue.clear();
    FDone.wait(lock, [this] { return FBusy == 0; });
  }
  FInFlight.clear();
  FPending.clear();
  FSink = nullptr;
}

void ZipDeflater::Submit(bool AFinal) {
  auto job = std::make_unique<TJob>();
  job->In.swap(FPending);
  job->Final = AFinal;
  // One chunk (the whole entry, or the last one) is deflated here.
  if (!AFinal && FThreads.empty() && !FNoWorkers) StartWorkers();
  if (AFinal || FThreads.empty()) {
    FCoder->Deflate(*job);
    job->Done = true;
    FInFlight.push_back(std::move(job));
  } else {
    TJob* queued = job.get();
    FInFlight.push_back(std::move(job));
    {
      std::lock_guard<std::mutex> lock(FLock);
      FQueue.push_back(queued);
    }
    FWake.notify_one();
  }
  Deliver(kMaxInFlight);
}

void ZipDeflater::Deliver(size_t AMaxInFlight) {
  while (!FInFlight.empty()) {
    TJob& front = *FInFlight.front();
    {
      std::unique_lock<std::mutex> lock(FLock);
      if (!front.Done) {
        if (FInFlight.size() <= AMaxInFlight) return;
        FDone.wait(lock, [&front] { return front.Done; });
      }
    }
    std::unique_ptr<TJob> job = std::move(FInFlight.front());
    FInFlight.pop_front();
    if (job->Error) std::rethrow_exception(job->Error);
    FCrc = uint32_t(crc32_combine(FCrc, job->Crc, z_off_t(job->Size)));
    FPacked += job->Out.size();
    FSink(job->Out);
  }
}

void ZipDeflater::StartWorkers() {
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
  try {
    for (unsigned i = 0; i < n; ++i) FThreads.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    if (FThreads.empty()) FNoWorkers = true;
  }
}

void ZipDeflater::Work() {
  std::unique_ptr<TCoder> coder;
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
    if (FStop) return;
    TJob* job = FQueue.front();
    FQueue.pop_front();
    ++FBusy;
    lock.unlock();
    try {
      if (!coder) coder = std::make_unique<TCoder>(FLevel);
      coder->Deflate(*job);
    } catch (...) {
      job->Error = std::current_exception();
    }
    lock.lock();
    job->Done = true;
    --FBusy;
    FDone.notify_all();
  }
}

}  // namespace zeq
