/*
 * Keeps a document's pictures and the drawing objects that show them. A picture has its encoded
 * bytes or a source to read them from; its store indexes entries by id name and lets one entry at
 * a time keep bytes read from a source. Bitmaps are decoded on first use, and new data resets
 * them. Drawing objects count their use of store pictures and shape types, and a picture still in
 * use is not removed. Copying an object list creates each object with CreateSame and then fills it
 * with Assign, after mapping its picture and shape type onto the target's stores.
 */
#include "model/zeqgraphics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "base/zeqcore.h"
#include "base/zeqreplacingfile.h"
#include "base/zeqerrors.h"
#include "model/zeqvcl.h"

namespace {

[[noreturn]] void RaiseIndex() { throw zeq::Exception("Index out of range"); }

constexpr uint64_t kMaxPicture = zeq::Limits::MaxPictureSize;

// ASize: the picture's size when known, else 0.
std::string TooLarge(uint64_t ASize) {
  const std::string cap = std::to_string(kMaxPicture) + " bytes";
  return ASize > kMaxPicture ? "too large (" + std::to_string(ASize) + " bytes, over the cap of " + cap + ")"
                             : "too large (over the cap of " + cap + ")";
}

// Replaces ATo with the stream's bytes from AStart on, read once into a
// buffer of the size the stream claims (grown only for a stream that holds
// more); false, nothing kept, when they are over the picture size cap (a
// claim over it is not read). Both streams are at 0 afterwards.
bool CopyStream(TZEQStream& AFrom, uint64_t AStart, TZEQMemoryStream& ATo) {
  constexpr uint64_t kCap = kMaxPicture;
  std::string data;
  bool fits = true;
  if (auto* mem = dynamic_cast<TZEQMemoryStream*>(&AFrom)) {
    const std::string& all = mem->Bytes();
    const size_t at = size_t(std::min<uint64_t>(AStart, all.size()));
    fits = all.size() - at <= kCap;
    if (fits) data.assign(all, at);
  } else if (const uint64_t claim = AFrom.Size() > AStart ? AFrom.Size() - AStart : 0; claim > kCap) {
    fits = false;  // refused unread
  } else {
    // The buffer gets the claimed size at once. When it is full, a probe read tells whether the
    // stream has ended or holds more than it claimed, so a wrong claim neither cuts the data short
    // nor gets past the cap.
    data.resize(size_t(claim));
    AFrom.Seek(AStart);
    size_t len = 0;
    for (;;) {
      if (len == data.size()) {
        char probe[65536];
        const size_t n = AFrom.Read(probe, sizeof probe);
        if (n == 0) break;
        if (len + n > kCap) {
          // A length of 0 makes the resize after the loop drop what was read so far, so ATo ends
          // up empty.
          len = 0;
          fits = false;
          break;
        }
        data.append(probe, n);
        len += n;
        continue;
      }
      const size_t n = AFrom.Read(data.data() + len, data.size() - len);
      if (n == 0) break;
      len += n;
    }
    data.resize(len);
  }
  AFrom.Seek(0);
  // ATo is replaced in every case, with empty data when the cap was exceeded; the result is what
  // tells an empty stream from a refused one.
  ATo.SetBytes(std::move(data));
  return fits;
}

// Up to ACount bytes from the stream's position: fewer only at its end.
size_t ReadUpTo(TZEQStream& AStream, char* ABuffer, size_t ACount) {
  size_t n = 0;
  while (n < ACount) {
    const size_t got = AStream.Read(ABuffer + n, ACount - n);
    if (got == 0) break;
    n += got;
  }
  return n;
}

std::u16string PictureNumber(int64_t N) { return u"Picture" + zeq::FormatInt(N); }

double ClampTo(double AValue, double ALow, double AHigh, double AIfNaN) {
  // NaN has to be tested first: both comparisons below are false for it, so it would pass through
  // unclamped.
  if (std::isnan(AValue)) return AIfNaN;
  return AValue < ALow ? ALow : AValue > AHigh ? AHigh : AValue;
}

// Exchanges the lowest and the third byte and keeps the other two: 0x00112233 becomes 0x00332211.
// Applying it twice gives the first value back, so the same function serves the getters and the
// setters.
int32_t SwapRedBlue(int32_t AColor) {
  uint32_t c = uint32_t(AColor);
  return int32_t((c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF));
}

}  // namespace

// ---- TZEQPicture ----------------------------------------------------------------

std::unique_ptr<TZEQStream> TZEQPictureSource::Open(std::string& AError) const {
  // Opens a source by reading it whole into memory. Nil when Read fails, with AError as Read left
  // it.
  std::string bytes;
  if (!Read(bytes, AError)) return nullptr;
  return std::make_unique<TZEQMemoryStream>(std::move(bytes));
}

// The number is the owner's count plus one, so with three entries the name is "Picture4". That
// name may be in use after deletions; MakeIdNameUnique settles that. The id name must be set
// before SetOrigType, which builds the user name from it.
TZEQPicture::TZEQPicture(TZEQPictures* AOwner) : FOwner(AOwner) {
  FIdName = PictureNumber(int64_t(AOwner ? AOwner->Count() : 0) + 1);
  SetOrigType(aptBMP);
}

// Only a held entry is known to its store; a store frees none while it holds one.
TZEQPicture::~TZEQPicture() {
  if (FHeld && FOwner) FOwner->Forget(this);
}

// Also rebuilds the user name, replacing one set before: "Picture4" as PNG gives "Picture4.png". A
// type without an extension gives the bare id name.
void TZEQPicture::SetOrigType(TZEQPictureType AValue) {
  FOrigType = AValue;
  std::u16string ext = Ext();
  FUserName = ext.empty() ? FIdName : FIdName + u"." + ext;
}

std::u16string TZEQPicture::Ext() const {
  switch (FOrigType) {
    case aptBMP: return u"bmp";
    case aptJPG: return u"jpeg";
    case aptPNG: return u"png";
    case aptGIF: return u"gif";
    case aptEMF: return u"emf";
    case aptWMF: return u"wmf";
    case aptTIF: return u"tiff";
    default: return {};
  }
}

// Nothing is read here; ReadSource does that later. Bytes and error of the former content are
// cleared so that they are not taken for those of the new source.
void TZEQPicture::SetSource(std::shared_ptr<const TZEQPictureSource> ASource) {
  Release();
  FOrigData.SetBytes({});
  FReadError.clear();
  FSource = std::move(ASource);
}

// Gives up bytes that were read from a source and tells the store. Bytes taken from a stream do
// not set FHeld and stay, which is why callers that replace the content also clear FOrigData
// themselves.
void TZEQPicture::Release() const {
  if (!FHeld) return;
  DropBytes();
  if (FOwner) FOwner->Forget(this);
}

// Called by the store when it passes the hold on or clears itself. It does not call Forget,
// because the store is changing its own record at that moment.
void TZEQPicture::DropBytes() const {
  FHeld = false;
  FOrigData.SetBytes({});
}

// Needs a source. The size is checked before Hold, so a picture over the cap is refused without
// costing another entry its bytes. FHeld is set last, once the bytes are really there.
void TZEQPicture::ReadSource() const {
  const uint64_t size = FSource->Size();
  if (size > kMaxPicture) return Refuse(TooLarge(size));
  // The bytes held before for another entry go first.
  if (FOwner) FOwner->Hold(this);
  std::string bytes, error;
  if (!FSource->Read(bytes, error)) {
    // Hold has already recorded this entry, but FHeld is still false, so the Release inside Refuse
    // would not undo that. The store has to be told here.
    if (FOwner) FOwner->Forget(this);
    return Refuse(std::move(error));
  }
  FOrigData.SetBytes(std::move(bytes));
  FHeld = true;
}

void TZEQPicture::Refuse(std::string AWhy) const {
  Release();
  // Without its source the picture is not read again, so the same failure is reported once and not
  // on each access.
  FSource.reset();
  FOrigData.SetBytes({});
  // The error text doubles as the mark of an unreadable picture: SaveToStream tests whether it is
  // empty. An empty reason therefore gets a general text.
  FReadError = AWhy.empty() ? std::string("cannot be read") : std::move(AWhy);
  if (FOwner && FOwner->ErrorManager())
    FOwner->ErrorManager()->Warning(
        u"Picture not read: " + (FTarget.empty() ? FIdName : FTarget) + u": " + zeq::FromUtf8(FReadError),
        ZEQWarnPictureNotDecoded);
}

// Takes the bytes from AStart on and drops any source, so the picture then stands on its own data.
// AStart skips a header in front of the picture. Data over the cap leaves an empty picture with
// its error set.
void TZEQPicture::TakeStream(TZEQStream& AStream, uint64_t AStart) {
  Release();
  FSource.reset();
  FReadError.clear();
  if (!CopyStream(AStream, AStart, FOrigData)) {
    Refuse(TooLarge(AStream.Size() > AStart ? AStream.Size() - AStart : 0));
  }
}

void TZEQPicture::Assign(const TZEQPicture& APicture) {
  if (&APicture == this) return;
  Release();
  FOrigType = APicture.FOrigType;
  // A copy of a picture with a source reads its bytes from the same source.
  FSource = APicture.FSource;
  // With a source the bytes stay out of the copy and are read when needed; without one this copy
  // is the picture's own data.
  FOrigData.SetBytes(FSource ? std::string() : APicture.FOrigData.Bytes());
  FReadError = APicture.FReadError;
  FTarget = APicture.FTarget;
  FUserName = APicture.FUserName;
  // The id name is not copied from APicture. This picture keeps its own unless that is empty or in
  // use by another entry of its store.
  MakeIdNameUnique();
}

void TZEQPicture::SetIdName(std::u16string A) {
  // The old name is kept because the list files its entries by name and needs it to find the
  // entry's former place. A picture outside a list is just renamed.
  std::u16string old = std::move(FIdName);
  FIdName = std::move(A);
  if (FList) FList->Renamed(this, old);
}

// Keeps the id name when no other entry of the owner has it, else takes the first free "Picture"
// number from the owner's count plus one on. Also fills an empty user name.
void TZEQPicture::MakeIdNameUnique() {
  bool taken = FIdName.empty();
  if (!taken && FOwner) {
    // This entry's own name counts only when it is in the owner's list.
    const bool own = FList == FOwner;
    // An entry in the list is counted itself, so 1 is normal for it and 2 means a duplicate. A
    // picture not yet added is not counted, so 1 already means the name is taken.
    taken = FOwner->IdNameCount(FIdName) > (own ? 1 : 0);
  }
  if (taken) {
    const int64_t from = int64_t(FOwner ? FOwner->Count() : 0) + 1;
    SetIdName(PictureNumber(FOwner ? FOwner->FreePictureNumber(from) : from));
  }
  if (FUserName.empty()) FUserName = FIdName;
}

void TZEQPicture::LoadFromFile(const std::filesystem::path& AFileName) {
  TZEQFileStream stream(AFileName);
  LoadFromStream(stream);
}

void TZEQPicture::LoadFromStream(TZEQStream& AStream) { TakeStream(AStream, 0); }

void TZEQPicture::SaveToFile(const std::filesystem::path& AFileName, bool AUseOrigExt) {
  std::filesystem::path name = AFileName;
  if (AUseOrigExt) {
    std::u16string ext = Ext();
    // A type without an extension strips the one in AFileName, since an empty replacement removes
    // it.
    name.replace_extension(ext.empty() ? std::string() : "." + zeq::ToUtf8(ext));
  }
  TZEQMemoryStream data;
  SaveToStream(data);
  try {
    zeq::ReplaceFile(name, data.Bytes());
  } catch (const zeq::EStorageError&) {
    throw zeq::Exception("Can not create file");
  }
}

void TZEQPicture::SaveToStream(TZEQMemoryStream& AStream) {
  FetchData();
  // Raised before anything is written, so an unreadable picture does not end up as an empty file
  // that looks like a successful save.
  if (!FReadError.empty()) throw zeq::Exception("Picture can not be read: " + FReadError);
  AStream.Write(FOrigData.Bytes());
  FOrigData.Seek(0);
}

namespace {

// A picture's bytes in steps: those it holds, else its source's stream.
class TBytesInSteps {
 public:
  // AHeld is used when AStream is nil. It is a view, so the bytes behind it must outlive this
  // object.
  TBytesInSteps(std::string_view AHeld, std::unique_ptr<TZEQStream> AStream)
      : FHeld(AHeld), FStream(std::move(AStream)) {}
  // The next ACount bytes, fewer only at the end.
  std::string_view Next(size_t ACount) {
    // Held bytes are handed out as views without copying. A step read from the stream lies in
    // FBuffer and is valid until the next call overwrites it.
    if (!FStream) {
      const std::string_view step = FHeld.substr(0, ACount);
      FHeld.remove_prefix(step.size());
      return step;
    }
    FBuffer.resize(ACount);
    return std::string_view(FBuffer.data(), ReadUpTo(*FStream, FBuffer.data(), ACount));
  }

 private:
  std::string_view FHeld;
  std::unique_ptr<TZEQStream> FStream;
  std::string FBuffer;
};

}  // namespace

bool TZEQPicture::Equal(const TZEQPicture& APicture) const {
  // Sizes first: pictures of other sizes are told apart without reading them.
  if (DataSize() != APicture.DataSize()) return false;
  if (&APicture == this) return true;
  // Compared in steps: neither picture's bytes are read whole for it.
  auto steps = [](const TZEQPicture& P) -> std::optional<TBytesInSteps> {
    // Without a source, or with its bytes already held, the data in memory is compared directly
    // and no stream is opened.
    if (!P.FSource || P.FHeld) return TBytesInSteps(P.FOrigData.Bytes(), nullptr);
    if (P.FSource->Size() > kMaxPicture) {
      // Refuse also drops the source, so later comparisons and reads do not try this picture
      // again.
      P.Refuse(TooLarge(P.FSource->Size()));
      return std::nullopt;
    }
    std::string error;
    std::unique_ptr<TZEQStream> stream = P.FSource->Open(error);
    if (!stream) {
      P.Refuse(std::move(error));
      return std::nullopt;
    }
    return TBytesInSteps({}, std::move(stream));
  };
  std::optional<TBytesInSteps> mine = steps(*this), theirs = steps(APicture);
  // A picture whose bytes cannot be read equals no other.
  if (!mine || !theirs) return false;
  constexpr size_t kStep = 64 * 1024;
  try {
    for (;;) {
      // Both sides deliver full steps until their end, so the steps line up. Two pictures of
      // 100,000 bytes are compared in steps of 65,536 and 34,464 bytes, and the empty third step
      // on both sides means they are equal. A short read passed on as a step would make equal data
      // look different.
      const std::string_view a = mine->Next(kStep), b = theirs->Next(kStep);
      if (a != b) return false;
      if (a.empty()) return true;
    }
  } catch (const zeq::Exception&) {
    // Changed since it was seen: neither is read further.
    return false;
  }
}

// ---- TZEQPictureBMP -------------------------------------------------------------

TZEQPictureBMP::TZEQPictureBMP(TZEQPictures* AOwner) : TZEQPicture(AOwner), FBitmap(ZEQCreate<TZEQBitmap>()) {}

// Decodes on the first call and returns the same bitmap afterwards. It is owned by this picture
// and is 0 x 0 when the data cannot be decoded.
TZEQBitmap* TZEQPictureBMP::Bitmap() const {
  if (!FDecoded) {
    // Set before decoding, so a failed attempt is not repeated or reported again until Reset.
    FDecoded = true;
    TZEQMemoryStream& data = const_cast<TZEQPictureBMP*>(this)->OrigData();
    bool ok = FBitmap->LoadFromStream(data, FOrigType);
    // Decoding moved the position of the picture's own data stream; it goes back to the start for
    // the next reader.
    data.Seek(0);
    // Bytes that could not be read were reported already.
    if (!ok && FReadError.empty() && FOwner && FOwner->ErrorManager())
      FOwner->ErrorManager()->Warning(u"Picture can not be decoded: " + FIdName, ZEQWarnPictureNotDecoded);
  }
  return FBitmap.get();
}

// Looks for the size in the encoded header once and remembers the outcome. False means the header
// gave no usable width, and the callers then take the size from the decoded bitmap.
bool TZEQPictureBMP::HeaderSize() const {
  if (!FProbed) {
    FProbed = true;
    zeq::ProbeImageSize(OrigData().Bytes(), FOrigType, TZEQBitmapVcl::MaxPixels(), FProbeWidth, FProbeHeight);
  }
  return FProbeWidth > 0;
}

// Decodes the picture only when the header does not give the size, so laying out pictures usually
// costs no decoding.
int32_t TZEQPictureBMP::Width() const { return HeaderSize() ? FProbeWidth : Bitmap()->PixWidth(); }

int32_t TZEQPictureBMP::Height() const { return HeaderSize() ? FProbeHeight : Bitmap()->PixHeight(); }

// Has to follow each change of the picture's data: it clears the pixels and both flags, so size
// and bitmap are worked out anew from the new bytes.
void TZEQPictureBMP::Reset() {
  FBitmap->SetPixSize(0, 0);
  FDecoded = FProbed = false;
  FProbeWidth = FProbeHeight = 0;
}

void TZEQPictureBMP::Assign(const TZEQPicture& APicture) {
  // The base method makes the same test, but returning from it would not stop the Reset below,
  // which would clear this picture's own pixels.
  if (&APicture == this) return;
  TZEQPicture::Assign(APicture);
  Reset();
  // Pixels already decoded are copied instead of decoded again. For a canvas this is needed, since
  // its pixels may exist in the bitmap alone and not as encoded bytes.
  if (const auto* bmp = dynamic_cast<const TZEQPictureBMP*>(&APicture); bmp && bmp->Decoded()) {
    FBitmap->Assign(*bmp->FBitmap);
    FDecoded = true;
  }
}

void TZEQPictureBMP::SetSource(std::shared_ptr<const TZEQPictureSource> ASource) {
  TZEQPicture::SetSource(std::move(ASource));
  Reset();
}

void TZEQPictureBMP::LoadFromStream(TZEQStream& AStream) {
  TZEQPicture::LoadFromStream(AStream);
  Reset();
}

TZEQGraphicBMPCanvas::TZEQGraphicBMPCanvas(TZEQPictures* AOwner, int32_t AWidth, int32_t AHeight)
    : TZEQPictureBMP(AOwner) {
  FBitmap->SetPixSize(AWidth, AHeight);
  // A canvas starts with pixels and no encoded bytes. Without this mark, Bitmap() would try to
  // decode the empty data and report a failure.
  FDecoded = true;
}

// ---- the store -----------------------------------------------------------------------

namespace {

// N of a name "Picture" N as PictureNumber writes it (no sign, no leading
// zero); 0 for any other name.
int64_t NumberOfPictureName(std::u16string_view AName) {
  static constexpr std::u16string_view kPrefix = u"Picture";
  // At most 18 digits are accepted, which cannot overflow int64_t. A leading zero is refused
  // because PictureNumber would not write it: "Picture12" gives 12, "Picture012" gives 0 and so
  // does not block number 12.
  if (AName.size() <= kPrefix.size() || AName.size() > kPrefix.size() + 18 || AName.substr(0, kPrefix.size()) != kPrefix ||
      AName[kPrefix.size()] == u'0')
    return 0;
  int64_t n = 0;
  for (char16_t c : AName.substr(kPrefix.size())) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c - u'0');
  }
  return n;
}

}  // namespace

// Entries go while the list is whole: one held asks it to forget it.
TZEQPicturesList::~TZEQPicturesList() { Clear(); }

TZEQPicture* TZEQPicturesList::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  return FItems[size_t(AIndex)].get();
}

// Takes ownership. Entries may share an id name; the index counts them. Once FList is set, a later
// SetIdName keeps the index up to date.
TZEQPicture* TZEQPicturesList::Add(std::unique_ptr<TZEQPicture> APicture) {
  TZEQPicture* p = APicture.get();
  FItems.push_back(std::move(APicture));
  Index(p);
  p->FList = this;
  return p;
}

void TZEQPicturesList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  TZEQPicture* p = FItems[size_t(AIndex)].get();
  // The index is corrected while the entry still exists, since its name is the key. The erase then
  // destroys the picture, and one that holds source bytes reports to Forget from its destructor.
  Unindex(p);
  p->FList = nullptr;
  FItems.erase(FItems.begin() + AIndex);
}

// Makes APicture the one entry whose source bytes are kept in memory; the bytes of a different
// entry are dropped. This bounds memory to one source picture however many the list has.
void TZEQPicturesList::Hold(const TZEQPicture* APicture) {
  if (FHolding && FHolding != APicture) FHolding->DropBytes();
  FHolding = APicture;
}

void TZEQPicturesList::Clear() {
  // The holder gives up its bytes first, so no destructor calls back into the list while the
  // entries are being destroyed. The name and number indexes are emptied as a whole instead of
  // entry by entry.
  if (FHolding) FHolding->DropBytes();
  FHolding = nullptr;
  FNames.clear();
  FNumbers.clear();
  for (const auto& p : FItems) p->FList = nullptr;
  FItems.clear();
}

int32_t TZEQPicturesList::IdNameCount(const std::u16string& AIdName) const {
  auto it = FNames.find(AIdName);
  return it == FNames.end() ? 0 : it->second.Count;
}

TZEQPicture* TZEQPicturesList::FirstWithIdName(std::u16string_view AIdName) const {
  auto it = FNames.find(std::u16string(AIdName));
  if (it == FNames.end()) return nullptr;
  // A name with one entry is answered from the index. With several entries the list is searched so
  // that the first in list order is returned.
  if (it->second.Count == 1 && it->second.Only) return it->second.Only;
  for (const auto& p : FItems) {
    if (p->IdName() != AIdName) continue;
    // The index lost track of the entry when another of the same name left. It is remembered again
    // here, so the search runs once.
    if (it->second.Count == 1) it->second.Only = p.get();
    return p.get();
  }
  return nullptr;
}

// FNumbers maps the first number of each used run to the number after its last. With 1 to 4 and 6
// to 7 in use, stored as 1→5 and 6→8, a start at 3 gives 5 and a start at 5 stays 5. The end of a
// run is free because touching runs are merged.
int64_t TZEQPicturesList::FreePictureNumber(int64_t AFrom) const {
  auto it = FNumbers.upper_bound(AFrom);
  if (it == FNumbers.begin()) return AFrom;
  --it;
  return AFrom < it->second ? it->second : AFrom;
}

// Only names one entry exactly, so a second entry of the name clears it. The picture number is
// marked with the first entry alone, because MarkNumber expects a number that is not marked yet.
void TZEQPicturesList::Index(TZEQPicture* APicture) {
  TNameSlot& slot = FNames[APicture->IdName()];
  slot.Only = slot.Count == 0 ? APicture : nullptr;
  if (slot.Count++ == 0)
    if (const int64_t n = NumberOfPictureName(APicture->IdName())) MarkNumber(n);
}

// The number in the name becomes free when the last entry of that name goes. While duplicates
// remain, only the count drops.
void TZEQPicturesList::Unindex(TZEQPicture* APicture) {
  auto it = FNames.find(APicture->IdName());
  if (it == FNames.end()) return;
  if (--it->second.Count > 0) {
    it->second.Only = nullptr;  // found again on the next look-up
    return;
  }
  FNames.erase(it);
  if (const int64_t n = NumberOfPictureName(APicture->IdName())) UnmarkNumber(n);
}

void TZEQPicturesList::Renamed(TZEQPicture* APicture, const std::u16string& AOld) {
  if (AOld == APicture->FIdName) return;
  std::u16string now = std::move(APicture->FIdName);
  // Unindex reads the name from the picture, so the old one is put back for that call. Filing it
  // out under the new name would lower the count of a wrong entry.
  APicture->FIdName = AOld;
  Unindex(APicture);
  APicture->FIdName = std::move(now);
  Index(APicture);
}

// Adds N to the runs of used numbers, joining the neighbours it touches. With 1→3 and 4→6 stored,
// marking 3 first absorbs the run that starts at 4 and then extends the run that ends at 3,
// leaving 1→6. N must not be marked already.
void TZEQPicturesList::MarkNumber(int64_t N) {
  int64_t first = N, last = N + 1;
  auto next = FNumbers.upper_bound(N);
  if (next != FNumbers.end() && next->first == last) {
    last = next->second;
    next = FNumbers.erase(next);
  }
  if (next != FNumbers.begin()) {
    auto before = std::prev(next);
    if (before->second == N) {
      before->second = last;
      return;
    }
  }
  FNumbers.emplace_hint(next, first, last);
}

// Takes N out of its run, which may leave a piece on each side: removing 3 from 1→6 gives 1→3 and
// 4→6. At an edge of the run one piece remains, and for a run of one number none. A number that is
// not marked changes nothing.
void TZEQPicturesList::UnmarkNumber(int64_t N) {
  auto it = FNumbers.upper_bound(N);
  if (it == FNumbers.begin()) return;
  --it;
  if (N >= it->second) return;
  const int64_t first = it->first, last = it->second;
  FNumbers.erase(it);
  if (first < N) FNumbers.emplace(first, N);
  if (N + 1 < last) FNumbers.emplace(N + 1, last);
}

// The picture gets this store as its owner but is not in the list until Add. Nil for an extension
// of no known type; EMF and WMF pictures are created but marked as unsupported.
std::unique_ptr<TZEQPicture> TZEQPictures::NewPictureForExt(std::u16string_view AExt) {
  TZEQPictureType type = PictureTypeFromExt(AExt);
  if (type == aptUnknown) return nullptr;
  auto picture = std::make_unique<TZEQPictureBMP>(this);
  if (type == aptEMF || type == aptWMF) picture->SetUnsupported(true);
  picture->SetOrigType(type);
  return picture;
}

std::unique_ptr<TZEQPicture> TZEQPictures::NewPictureForData(std::string_view AHead) {
  static constexpr struct {
    std::string_view Bytes;
    TZEQPictureType Type;
  } kSignatures[] = {{"BM", aptBMP},
                     {"\xFF\xD8", aptJPG},
                     {std::string_view("\x01\x00\x00\x00", 4), aptWMF},
                     {"GIF87a", aptGIF},
                     {"GIF89a", aptGIF},
                     {"\x89PNG\r\n\x1A\n", aptPNG}};
  for (const auto& s : kSignatures) {
    // substr clips to what is there, so a head shorter than a signature does not match it and an
    // empty head matches none.
    if (AHead.substr(0, s.Bytes.size()) == s.Bytes) {
      auto picture = std::make_unique<TZEQPictureBMP>(this);
      picture->SetOrigType(s.Type);
      return picture;
    }
  }
  return nullptr;
}

std::unique_ptr<TZEQPicture> TZEQPictures::NewPictureForData(TZEQStream& AStream) {
  AStream.Seek(0);
  // Eight bytes are enough for the longest signature, that of PNG. The stream is put back to 0 so
  // that the caller can load it whole.
  char head[8];
  const size_t n = ReadUpTo(AStream, head, sizeof head);
  AStream.Seek(0);
  return NewPictureForData(std::string_view(head, n));
}

bool TZEQPictures::HasLengthHeader(TZEQStream& AStream) {
  const uint64_t at = AStream.Position();
  char head[8];
  const size_t n = ReadUpTo(AStream, head, sizeof head);
  // The header is just looked at: the position is restored whatever the answer.
  AStream.Seek(at);
  return HasLengthHeader(std::string_view(head, n), AStream.Size());
}

// Expects the bytes 01 00 00 01, then a little-endian 32-bit length that equals the size without
// these eight bytes. A stream of 108 bytes must thus carry 64 00 00 00, which is 100. The exact
// length keeps other data with the same start from matching.
bool TZEQPictures::HasLengthHeader(std::string_view AHead, uint64_t ASize) {
  if (AHead.size() < 8) return false;
  auto b = [&](size_t i) { return uint32_t(uint8_t(AHead[i])); };
  uint32_t w0 = b(0) | (b(1) << 8), w1 = b(2) | (b(3) << 8);
  uint64_t len = b(4) | (b(5) << 8) | (b(6) << 16) | (b(7) << 24);
  return w0 == 1 && w1 == 0x0100 && ASize >= 8 && len == ASize - 8;
}

TZEQPicture* TZEQPictures::AddPicture(const std::u16string& AFileName) {
  // The file name serves as the id name, so a file added before is returned from the store without
  // being read again.
  if (TZEQPicture* found = FindByIdName(AFileName)) return found;
  std::filesystem::path path(zeq::ToUtf8(AFileName));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw zeq::Exception("Can not find picture: " + zeq::ToUtf8(AFileName));
  std::unique_ptr<TZEQPicture> picture = NewPictureForExt(zeq::FromUtf8(path.extension().string()));
  if (!picture) return nullptr;
  picture->LoadFromFile(path);
  picture->SetIdName(AFileName);
  return Add(std::move(picture));
}

TZEQPicture* TZEQPictures::AddPicture(TZEQStream& AStream, std::u16string_view AExt) {
  std::unique_ptr<TZEQPicture> picture = NewPictureForExt(AExt);
  if (!picture) return nullptr;
  picture->LoadFromStream(AStream);
  return Add(std::move(picture));
}

TZEQPicture* TZEQPictures::AddPicture(TZEQStream& AStream, std::u16string_view AExt, const std::u16string& AId) {
  if (TZEQPicture* found = FindByIdName(AId)) return found;
  TZEQPicture* picture = AddPicture(AStream, AExt);
  // The picture is in the list by now; SetIdName also moves its index entry from the generated
  // name to AId.
  if (picture) picture->SetIdName(AId);
  return picture;
}

// Recognises the data by its first bytes. If no signature fits, a length header is tried and what
// follows it is taken as a BMP. Nil, with nothing added, when neither is found.
TZEQPicture* TZEQPictures::AddPicture(TZEQStream& AStream) {
  AStream.Seek(0);
  if (std::unique_ptr<TZEQPicture> picture = NewPictureForData(AStream)) {
    picture->LoadFromStream(AStream);
    return Add(std::move(picture));
  }
  // The header test reads at the current position but compares the length with the size of the
  // whole stream, so it has to start at 0.
  AStream.Seek(0);
  if (!HasLengthHeader(AStream)) return nullptr;
  auto picture = std::make_unique<TZEQPictureBMP>(this);
  picture->SetOrigType(aptBMP);
  // Leaves out the eight header bytes, so the stored data begins with the picture itself.
  picture->TakeStream(AStream, 8);
  return Add(std::move(picture));
}

// Does not look whether the name is in use; AddIfNotHas does that before calling it. The store
// owns the canvas.
TZEQGraphicBMPCanvas* TZEQPictures::AddCanvas(const std::u16string& AIdName, int32_t AWidth, int32_t AHeight) {
  auto canvas = std::make_unique<TZEQGraphicBMPCanvas>(this, AWidth, AHeight);
  canvas->SetIdName(AIdName);
  return static_cast<TZEQGraphicBMPCanvas*>(Add(std::move(canvas)));
}

TZEQGraphicBMPCanvas* TZEQPictures::AddIfNotHas(const std::u16string& AIdName, int32_t AWidth, int32_t AHeight) {
  if (TZEQPicture* found = FindByIdName(AIdName)) {
    // An existing canvas is returned with the size it has; AWidth and AHeight apply to a new one
    // alone.
    if (auto* canvas = dynamic_cast<TZEQGraphicBMPCanvas*>(found)) return canvas;
    throw zeq::Exception("Picture is not BMP Canvas");
  }
  return AddCanvas(AIdName, AWidth, AHeight);
}

// Shares one entry among pictures with the same bytes. A new entry is a copy owned by this store;
// it keeps a store name of its own instead of the name APicture has.
TZEQPicture* TZEQPictures::AddIfNotHas(const TZEQPicture& APicture) {
  if (TZEQPicture* found = FindEqData(APicture)) return found;
  auto copy = std::make_unique<TZEQPictureBMP>(this);
  copy->Assign(APicture);
  return Add(std::move(copy));
}

int32_t TZEQPictures::Find(const TZEQPicture* APicture) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == APicture) return int32_t(i);
  return -1;
}

namespace {
template <class Pred>
TZEQPicture* FirstOf(const std::vector<std::unique_ptr<TZEQPicture>>& AItems, Pred APred) {
  for (const auto& p : AItems)
    if (APred(*p)) return p.get();
  return nullptr;
}
}  // namespace

TZEQPicture* TZEQPictures::Find(std::u16string_view AUserName) const {
  return FirstOf(FItems, [&](const TZEQPicture& P) { return P.UserName() == AUserName; });
}
TZEQPicture* TZEQPictures::FindEqData(const TZEQPicture& APicture) const {
  return FirstOf(FItems, [&](const TZEQPicture& P) { return P.Equal(APicture); });
}
TZEQPicture* TZEQPictures::FindByIdName(std::u16string_view AIdName) const { return FirstWithIdName(AIdName); }
TZEQPicture* TZEQPictures::FindByRId(std::u16string_view ARId) const {
  return FirstOf(FItems, [&](const TZEQPicture& P) { return P.RId() == ARId; });
}
TZEQPicture* TZEQPictures::FindByTarget(std::u16string_view ATarget) const {
  return FirstOf(FItems, [&](const TZEQPicture& P) { return P.Target() == ATarget; });
}

void TZEQPictures::Remove(TZEQPicture* APicture) {
  // A picture still shown by a drawing object stays, since that object holds a plain pointer to
  // it.
  if (!APicture || APicture->RefCount() > 0) return;
  int32_t i = Find(APicture);
  if (i >= 0) Delete(i);
}

// ---- TZEQGraphicObj ----------------------------------------------------------------

int32_t TZEQGraphicObj::NextId() {
  // Unsigned, so running past the highest value wraps around instead of overflowing. Shape names
  // draw from the same counter.
  static uint32_t counter = 0;
  return int32_t(counter++);
}

TZEQGraphicObj::TZEQGraphicObj() : FId(NextId()) {
  SetWidth(150);
  FHeight = 100;
}

void TZEQGraphicObj::SetWidth(double A) {
  FWidth = A;
  // An absolute width cancels a relative one. Code that wants both must set the percentage
  // afterwards.
  FPercentWidth = 0;
  Precalc();
}

void TZEQGraphicObj::SetHeight(double A) {
  FHeight = A;
  FPercentHeight = 0;
  Precalc();
}

void TZEQGraphicObj::AddAdjust(const TZEQIntegerList& AList) {
  if (!FAdjust) FAdjust = std::make_unique<TZEQIntegerList>();
  FAdjust->Assign(AList);
}

// Overwrites the leading values and keeps the others: a list of 10, 20, 30 updated with 5 and 6
// becomes 5, 6, 30. Extra values are appended. AddAdjust, in contrast, replaces the whole list.
void TZEQGraphicObj::UpdateAdjust(std::u16string_view AText) {
  TZEQIntegerList values;
  values.SetAsString(AText);
  if (!FAdjust) FAdjust = std::make_unique<TZEQIntegerList>();
  for (int32_t i = 0; i < values.Count(); ++i) {
    if (i < FAdjust->Count())
      FAdjust->SetItems(i, values.Items()[size_t(i)]);
    else
      FAdjust->Add(values.Items()[size_t(i)]);
  }
}

TZEQGrEditPoint TZEQGraphicObj::GetEditPoint(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= EditPointCount()) RaiseIndex();
  return FEditPoints[size_t(AIndex)];
}

// Tests the upright box around the rotated object, widened by 5 pixels on each side, so a thin
// line can still be hit.
bool TZEQGraphicObj::Hit(double AX, double AY) const {
  return AX >= FPixAbsX - 5 && AX <= FPixAbsX + FPixRotWidth + 5 && AY >= FPixAbsY - 5 &&
         AY <= FPixAbsY + FPixRotHeight + 5;
}

// Copies placement, size and texts. The object's FId, its selection state and its pixel position
// stay its own. Adjust values are replaced only when AObj has some.
void TZEQGraphicObj::Assign(const TZEQGraphicObj& AObj) {
  if (&AObj == this) return;
  FRotXOffs = AObj.FRotXOffs;
  FRotYOffs = AObj.FRotYOffs;
  FRotWidth = AObj.FRotWidth;
  FRotHeight = AObj.FRotHeight;
  FPosLeft = AObj.FPosLeft;
  FPosTop = AObj.FPosTop;
  // Size and percentages are copied as fields: SetWidth and SetHeight would reset the percentages
  // to 0.
  FWidth = AObj.FWidth;
  FHeight = AObj.FHeight;
  FPercentLeft = AObj.FPercentLeft;
  FPercentTop = AObj.FPercentTop;
  FPercentWidth = AObj.FPercentWidth;
  FPercentHeight = AObj.FPercentHeight;
  FOMargLeft = AObj.FOMargLeft;
  FOMargTop = AObj.FOMargTop;
  FOMargRight = AObj.FOMargRight;
  FOMargBottom = AObj.FOMargBottom;
  FWrap = AObj.FWrap;
  FHorizPosType = AObj.FHorizPosType;
  FVertPosType = AObj.FVertPosType;
  FHorizPos = AObj.FHorizPos;
  FHorizPosRel = AObj.FHorizPosRel;
  FVertPosRel = AObj.FVertPosRel;
  FVertPos = AObj.FVertPos;
  FWidthRel = AObj.FWidthRel;
  FHeightRel = AObj.FHeightRel;
  FLockAnchor = AObj.FLockAnchor;
  FZIndex = AObj.FZIndex;
  FAlign = AObj.FAlign;
  if (AObj.FAdjust) AddAdjust(*AObj.FAdjust);
  FEditPoints = AObj.FEditPoints;
  FEditSyle = AObj.FEditSyle;
  FURL = AObj.FURL;
  FTitle = AObj.FTitle;
}

// Makes an object of the same kind for the caller to fill with Assign. AShapeType and APicture,
// when given, are those of the target's stores and take precedence over this object's own. Nil for
// a kind not handled here.
std::unique_ptr<TZEQGraphicObj> TZEQGraphicObj::CreateSame(TZEQShapeType* AShapeType, TZEQPicture* APicture) const {
  switch (Type_()) {
    case agtLine: return std::make_unique<TZEQGraphicLine>();
    case agtRotate: return std::make_unique<TZEQGraphicRotate>();
    case agtRectangle: return std::make_unique<TZEQGraphicRectangle>();
    case agtHorizLine: return std::make_unique<TZEQGraphicHorizLine>();
    case agtRoundRect: return std::make_unique<TZEQGraphicRoundRect>();
    case agtEllipse: return std::make_unique<TZEQGraphicEllipse>();
    case agtShape: {
      const auto* self = dynamic_cast<const TZEQGraphicShape*>(this);
      return std::make_unique<TZEQGraphicShape>(AShapeType ? AShapeType : self ? self->ShapeType() : nullptr);
    }
    case agtPicture: {
      const auto* self = dynamic_cast<const TZEQGraphicPicture*>(this);
      if (APicture) return std::make_unique<TZEQGraphicPicture>(APicture);
      return self ? std::unique_ptr<TZEQGraphicObj>(self->Clone()) : nullptr;
    }
    default: return nullptr;
  }
}

// ---- lines and rotatable objects ------------------------------------------------

void TZEQGraphicLine::Assign(const TZEQGraphicObj& AObj) {
  TZEQGraphicObj::Assign(AObj);
  // A source of another class still passes on the fields both share; the stroke is copied only
  // from an object that has one.
  if (const auto* src = dynamic_cast<const TZEQGraphicLine*>(&AObj); src && src != this) {
    FStroked = src->FStroked;
    FStrokeWeight = src->FStrokeWeight;
    FStrokeColor = src->FStrokeColor;
    FLineStyle = src->FLineStyle;
    FLineDashStyle = src->FLineDashStyle;
  }
}

int32_t TZEQGraphicLine::StrokeTColor() const { return SwapRedBlue(FStrokeColor); }
void TZEQGraphicLine::SetStrokeTColor(int32_t A) { FStrokeColor = SwapRedBlue(A); }

namespace {
constexpr TZEQGrEditPoint kRotatePoints[] = {agepRotate, agepNW,    agepN,     agepNE,    agepE,
                                             agepSE,     agepS,     agepSW,    agepW,     agepCropN,
                                             agepCropS,  agepCropW, agepCropE};
constexpr TZEQGrEditPoint kTextBoxPoints[] = {agepNW, agepN, agepNE, agepE, agepSE, agepS, agepSW, agepW};
}  // namespace

TZEQGraphicRotate::TZEQGraphicRotate() {
  FEditPoints.assign(std::begin(kRotatePoints), std::end(kRotatePoints));
  // Calls to Precalc in the base constructor do not reach this class's method, so the rotated box
  // is worked out here for the default size.
  Precalc();
}

void TZEQGraphicRotate::Assign(const TZEQGraphicObj& AObj) {
  TZEQGraphicLine::Assign(AObj);
  if (const auto* src = dynamic_cast<const TZEQGraphicRotate*>(&AObj); src && src != this) {
    FAngle = src->FAngle;
    FFillColor = src->FFillColor;
    FFillAlpha = src->FFillAlpha;
    FFilled = src->FFilled;
    // AddTextBox makes a fresh box tied to this object and changes the edit points as well. The
    // box settings are copied, not its type. If the source has no box, one already here stays.
    if (src->FTextBox) AddTextBox()->Assign(*src->FTextBox);
  }
}

bool TZEQGraphicRotate::Hit(double AX, double AY) const {
  bool hit = TZEQGraphicObj::Hit(AX, AY);
  // Inside the text box the object is not hit; what counts is the frame around it.
  if (hit && FTextBox) return !FTextBox->Hit(AX, AY);
  return hit;
}

// Computes the upright box around the object turned by FAngle, in radians. d is half the diagonal
// and t its angle, so the corners lie at a + t and a - t and the farthest gives each half size. A
// 200 x 100 object turned by a quarter gives 100 x 200 with offsets -50 and 50.
void TZEQGraphicRotate::Precalc() {
  const double w = FWidth / 2, h = FHeight / 2, d = std::sqrt(w * w + h * h);
  // A size of zero would divide by zero below, and an infinite one would spread NaN. Such sizes
  // leave the former box in place.
  if (!(d > 0) || !std::isfinite(d)) return;
  const double t = std::atan2(h / d, w / d), a = FAngle;
  FRotWidth = std::max(d * std::fabs(std::cos(a + t)), d * std::fabs(std::cos(a - t)));
  FRotHeight = std::max(d * std::fabs(std::sin(a + t)), d * std::fabs(std::sin(a - t)));
  // The offsets are differences of half sizes, so they must be taken before the doubling below.
  FRotXOffs = FRotWidth - w;
  FRotYOffs = FRotHeight - h;
  FRotWidth *= 2;
  FRotHeight *= 2;
}

void TZEQGraphicRotate::SetAngle(double A) {
  FAngle = A;
  Precalc();
}

int32_t TZEQGraphicRotate::FillTColor() const { return SwapRedBlue(FFillColor); }
void TZEQGraphicRotate::SetFillTColor(int32_t A) { FFillColor = SwapRedBlue(A); }

uint32_t TZEQGraphicRotate::FillARGB() const {
  // NaN counts as opaque. The colour's own top byte is masked off so that it cannot mix with the
  // alpha value.
  const uint32_t alpha = uint32_t(zeq::Round(ClampTo(FFillAlpha, 0, 1, 1) * 255));
  return (alpha << 24) | (uint32_t(FFillColor) & 0xFFFFFFu);
}

// Replaces a box already there, so pointers to the former one become invalid. The edit points
// shrink to the eight for sizing: an object with a text box offers neither rotation nor cropping.
TZEQGrTextBox* TZEQGraphicRotate::AddTextBox() {
  FTextBox = std::make_unique<TZEQGrTextBox>(this);
  FEditPoints.assign(std::begin(kTextBoxPoints), std::end(kTextBoxPoints));
  return FTextBox.get();
}

void TZEQGraphicHorizLine::Assign(const TZEQGraphicObj& AObj) {
  TZEQGraphicRectangle::Assign(AObj);
  if (const auto* src = dynamic_cast<const TZEQGraphicHorizLine*>(&AObj); src && src != this) {
    FFullWidth = src->FFullWidth;
    FIsFullWidth = src->FIsFullWidth;
    FAlign = src->FAlign;
    FPercent = src->FPercent;
  }
}

void TZEQGraphicHorizLine::SetPercent(double A) { FPercent = ClampTo(A, 0, 1, 0); }

void TZEQGraphicRoundRect::Assign(const TZEQGraphicObj& AObj) {
  TZEQGraphicRotate::Assign(AObj);
  if (const auto* src = dynamic_cast<const TZEQGraphicRoundRect*>(&AObj)) FArcSize = src->FArcSize;
}

void TZEQGraphicRoundRect::SetArcSize(double A) { FArcSize = ClampTo(A, 0, 1, 0); }

std::u16string TZEQGraphicRoundRect::StrArcSize() const { return zeq::FormatFloat(FArcSize * 100) + u"%"; }

// Reads a percentage or a fraction of 65536 marked with "f": "25%" and "16384f" both give 0.25.
// Text with another ending leaves the size as it is, while an unreadable number before a valid
// ending counts as 0.
void TZEQGraphicRoundRect::SetStrArcSize(std::u16string_view A) {
  if (A.empty()) return;
  double divisor = A.back() == u'%' ? 100 : A.back() == u'f' ? 65536 : 0;
  if (divisor == 0) return;
  double v = zeq::ParseFloat(zeq::TrimBlanks(A.substr(0, A.size() - 1))).value_or(0);
  SetArcSize(v / divisor);
}

// ---- text boxes ----------------------------------------------------------------------

void TZEQGrTextBox::Assign(const TZEQGrTextBox& ABox) {
  FMargLeft = ABox.FMargLeft;
  FMargTop = ABox.FMargTop;
  FMargRight = ABox.FMargRight;
  FMargBottom = ABox.FMargBottom;
  FVertAlign = ABox.FVertAlign;
  FAdjX1 = ABox.FAdjX1;
  FAdjY1 = ABox.FAdjY1;
  FAdjX2 = ABox.FAdjX2;
  FAdjY2 = ABox.FAdjY2;
}

void TZEQGrTextBox::SetType(TZEQGrTextBoxType A) {
  FType = A;
  // A table box starts without inner margins; values set later are kept, as the type is looked at
  // just here.
  if (A == atbtTable) FMargLeft = FMargTop = FMargRight = FMargBottom = 0;
}

double TZEQGrTextBox::HalfStroke() const {
  // Depends on the order of the object types: kinds up to agtLine have no border to keep clear of.
  // Elsewhere half of the stroke lies within the outline and narrows the text area.
  return FGrObj && FGrObj->Type_() > agtLine ? FGrObj->FStrokeWeight / 2 : 0;
}

// FAdjX1 is a fraction of the object's width. At width 200, fraction 0.1, margin 7.2 and stroke 1
// the text starts at 20 + 7.2 + 0.5 = 27.7. These margin methods need an object behind the box.
double TZEQGrTextBox::RealMargLeft() const { return FGrObj->Width() * FAdjX1 + FMargLeft + HalfStroke(); }
double TZEQGrTextBox::RealMargTop() const { return FGrObj->Height() * FAdjY1 + FMargTop + HalfStroke(); }
double TZEQGrTextBox::RealMargRight() const {
  // FAdjX2 is measured from the left edge too, so the part beyond it is the margin: at width 200
  // and 0.9 that is 200 - 180 = 20, before margin and stroke are added.
  return FGrObj->Width() - FGrObj->Width() * FAdjX2 + FMargRight + HalfStroke();
}
double TZEQGrTextBox::RealMargBottom() const {
  return FGrObj->Height() - FGrObj->Height() * FAdjY2 + FMargBottom + HalfStroke();
}
// Can be negative when the margins exceed the object's width; callers must allow for that.
double TZEQGrTextBox::TextWidth() const { return FGrObj->Width() - RealMargLeft() - RealMargRight(); }

void TZEQGrTextBox::SetAdjDimension(double AX1, double AY1, double AX2, double AY2) {
  FAdjX1 = AX1;
  FAdjY1 = AY1;
  FAdjX2 = AX2;
  FAdjY2 = AY2;
}

bool TZEQGrTextBox::Hit(double AX, double AY) const {
  return AX >= FPixX1 + FHitMarg && AX <= FPixX2 - FHitMarg && AY >= FPixY1 + FHitMarg && AY <= FPixY2 - FHitMarg;
}

std::u16string TZEQGrTextBox::MargsAsString() const {
  return zeq::FormatFloat(FMargLeft) + u"pt," + zeq::FormatFloat(FMargTop) + u"pt," + zeq::FormatFloat(FMargRight) +
         u"pt," + zeq::FormatFloat(FMargBottom) + u"pt";
}

// Reads up to four items in the order left, top, right, bottom and stores them in points. "0.1in"
// and a bare "91440" both give 7.2. An item without a readable number gets its default, and
// margins the text does not reach keep their value.
void TZEQGrTextBox::SetMargsAsString(std::u16string_view AText) {
  double* margins[] = {&FMargLeft, &FMargTop, &FMargRight, &FMargBottom};
  static constexpr double kDefaults[] = {7.2, 3.6, 7.2, 3.6};
  std::u16string rest(AText), item;
  for (int i = 0; i < 4 && !rest.empty(); ++i) {
    SplitAtChar(u',', rest, item);
    std::u16string_view text = zeq::TrimBlanks(std::u16string_view(item));
    // The number ends at the first character that is neither a digit nor a dot; what follows is
    // the unit.
    size_t run = 0;
    while (run < text.size() && (text[run] == u'.' || (text[run] >= u'0' && text[run] <= u'9'))) ++run;
    std::optional<double> number = zeq::ParseFloat(text.substr(0, run));
    if (!number) {
      *margins[i] = kDefaults[i];  // already points
      continue;
    }
    std::u16string unit = zeq::LowerAscii(zeq::TrimBlanks(text.substr(run)));
    double v = *number;
    if (unit == u"cm") v = v * 72 / 2.54;
    else if (unit == u"mm") v = v * 72 / 25.4;
    else if (unit == u"in") v = v * 72;
    else if (unit == u"pc") v = v * 12;
    else if (unit != u"pt") v = v / 12700;  // English Metric Units
    *margins[i] = v;
  }
}

// ---- shapes ----------------------------------------------------------------------

TZEQGraphicShape::TZEQGraphicShape(TZEQShapeType* AShapeType) : FShapeType(AShapeType) {
  if (FShapeType) FShapeType->Use();
  // The first nine points are rotation and the eight for sizing. The crop points after them are
  // for pictures, so the order of kRotatePoints matters here.
  FEditPoints.assign(std::begin(kRotatePoints), std::begin(kRotatePoints) + 9);
  // Draws a second number from the counter, so the number in the shape's name differs from the
  // object's FId.
  FShapeId = u"Shape " + zeq::FormatInt(NextId());
}

TZEQGraphicShape::~TZEQGraphicShape() {
  if (FShapeType) FShapeType->Unuse();
}

void TZEQGraphicShape::Assign(const TZEQGraphicObj& AObj) {
  TZEQGraphicRotate::Assign(AObj);
  const auto* src = dynamic_cast<const TZEQGraphicShape*>(&AObj);
  if (!src || src == this) return;
  // The shape type stays this object's own: it belongs to this list's store.
  FStartArrow.reset();
  // Both arrows are dropped first, so an arrow the source does not have does not survive the copy.
  FEndArrow.reset();
  if (src->FStartArrow) AddStartArrow()->Assign(*src->FStartArrow);
  if (src->FEndArrow) AddEndArrow()->Assign(*src->FEndArrow);
  FShapeId = src->FShapeId;
  FDescription = src->FDescription;
  FIsWatermark = src->FIsWatermark;
  FTextPath = src->FTextPath;
}

TZEQGraphicArrow* TZEQGraphicShape::AddStartArrow() {
  if (!FStartArrow) FStartArrow = std::make_unique<TZEQGraphicArrow>();
  return FStartArrow.get();
}

TZEQGraphicArrow* TZEQGraphicShape::AddEndArrow() {
  if (!FEndArrow) FEndArrow = std::make_unique<TZEQGraphicArrow>();
  return FEndArrow.get();
}

void TZEQGraphicShape::SetAlt(std::u16string_view AText) {
  static constexpr std::u16string_view kDescription = u" - Description: ", kTitle = u"Title: ";
  // The description is cut off first, or it would become part of the title. "Title: Logo -
  // Description: Red fox" gives the title "Logo" and the description "Red fox". A part that is not
  // in the text leaves its field unchanged.
  size_t d = AText.find(kDescription);
  if (d != std::u16string_view::npos) {
    FDescription = AText.substr(d + kDescription.size());
    AText = AText.substr(0, d);
  }
  size_t t = AText.find(kTitle);
  if (t != std::u16string_view::npos) FTitle = AText.substr(t + kTitle.size());
}

// ---- pictures and barcodes --------------------------------------------------------

TZEQGraphicPicture::TZEQGraphicPicture(TZEQPicture* APicture)
    : TZEQGraphicPicture(APicture, APicture ? APicture->Width() : 0, APicture ? APicture->Height() : 0) {}

TZEQGraphicPicture::TZEQGraphicPicture(TZEQPicture* APicture, double AWidth, double AHeight) : FPicture(APicture) {
  ResetAdjustments();
  FWidth = AWidth;
  FHeight = AHeight;
  // Use is counted just for pictures of a store, since the store's Remove looks at the count. The
  // destructor tests the same owner, so the owner must not change in between.
  if (FPicture && FPicture->Owner()) FPicture->Use();
  FFilled = false;
  FStroked = false;
  Precalc();
}

TZEQGraphicPicture::TZEQGraphicPicture(std::unique_ptr<TZEQPicture> APicture) : TZEQGraphicPicture(APicture.get()) {
  FOwnPicture = std::move(APicture);
}

TZEQGraphicPicture::~TZEQGraphicPicture() {
  if (FPicture && !FOwnPicture && FPicture->Owner()) FPicture->Unuse();
}

void TZEQGraphicPicture::Assign(const TZEQGraphicObj& AObj) {
  TZEQGraphicRotate::Assign(AObj);
  const auto* src = dynamic_cast<const TZEQGraphicPicture*>(&AObj);
  if (!src || src == this) return;
  FState = src->FState;
  FWidth = src->FWidth;
  FHeight = src->FHeight;
  FAngle = src->FAngle;
  FRotXOffs = src->FRotXOffs;
  FRotYOffs = src->FRotYOffs;
  FRotWidth = src->FRotWidth;
  FRotHeight = src->FRotHeight;
  FFlipX = src->FFlipX;
  FFlipY = src->FFlipY;
  FCropLeft = src->FCropLeft;
  FCropRight = src->FCropRight;
  FCropTop = src->FCropTop;
  FCropBottom = src->FCropBottom;
  // A picture already set stays: when a list is copied, CreateSame has given this object one from
  // the target's store, and the source's must not replace it.
  if (!FPicture && src->FPicture) {
    FPicture = src->FPicture;
    if (FPicture->Owner()) FPicture->Use();
  }
  FAlign = src->FAlign;
}

std::unique_ptr<TZEQGraphicPicture> TZEQGraphicPicture::Clone() const {
  std::unique_ptr<TZEQGraphicPicture> copy;
  if (FOwnPicture) {
    // An owned picture is copied, never shared.
    auto picture = std::make_unique<TZEQPictureBMP>(nullptr);
    picture->Assign(*FOwnPicture);
    copy = std::make_unique<TZEQGraphicPicture>(std::move(picture));
  } else {
    copy = std::make_unique<TZEQGraphicPicture>(FPicture);
  }
  // The constructor sized the copy by the picture; Assign then brings in the size, crop, rotation
  // and flips of this object.
  copy->Assign(*this);
  return copy;
}

// These are also the values the setters below fall back to when given NaN.
void TZEQGraphicPicture::ResetAdjustments() {
  FAlpha = 1;
  FContrast = 0;
  FBrightness = 0;
  FSaturation = 0.25f;
  FRed = FGreen = FBlue = 0;
  FGrayscale = false;
}

void TZEQGraphicPicture::SetAlpha(float A) { FAlpha = float(ClampTo(A, 0, 1, 1)); }
void TZEQGraphicPicture::SetSaturation(float A) { FSaturation = float(ClampTo(A, 0, 1, 0.25)); }
void TZEQGraphicPicture::SetContrast(float A) { FContrast = float(ClampTo(A, -1, 1, 0)); }
void TZEQGraphicPicture::SetBrightness(float A) { FBrightness = float(ClampTo(A, -1, 1, 0)); }
void TZEQGraphicPicture::SetRed(float A) { FRed = float(ClampTo(A, -1, 1, 0)); }
void TZEQGraphicPicture::SetGreen(float A) { FGreen = float(ClampTo(A, -1, 1, 0)); }
void TZEQGraphicPicture::SetBlue(float A) { FBlue = float(ClampTo(A, -1, 1, 0)); }

// Starts from the picture's pixel size and not from the current one, so repeated calls do not add
// up: a 300 x 200 picture at 0.5 is 150 x 100 each time.
void TZEQGraphicPicture::Scale(double AFactor) {
  if (!FPicture) return;
  FWidth = double(zeq::Round(FPicture->Width() * AFactor));
  FHeight = double(zeq::Round(FPicture->Height() * AFactor));
}

// Keeps the picture's aspect ratio: for 400 x 200 pixels the ratio is 2, so a width of 100 gives a
// height of 50. A picture without height changes nothing, and one without width leaves the height
// alone, avoiding a division by zero.
void TZEQGraphicPicture::SetWidthAutoHeight(double AWidth) {
  if (!FPicture || FPicture->Height() < 1) return;
  const float r = float(double(FPicture->Width()) / FPicture->Height());
  SetWidth(AWidth);
  if (r > 0) SetHeight(FWidth / r);
}

void TZEQGraphicPicture::SetHeightAutoWidth(double AHeight) {
  if (!FPicture || FPicture->Height() < 1) return;
  const float r = float(double(FPicture->Width()) / FPicture->Height());
  SetHeight(AHeight);
  SetWidth(FHeight * r);
}

TZEQGraphicBarcode::TZEQGraphicBarcode(TZEQGraphicBMPCanvas* ACanvas, TZEQBarcodeType AType)
    : TZEQGraphicPicture(ACanvas), FBarcodeType(AType == abctUnknown ? abctEAN13 : AType) {
  FFillColor = 0;
}

void TZEQGraphicBarcode::Assign(const TZEQGraphicObj& AObj) {
  TZEQGraphicPicture::Assign(AObj);
  if (const auto* src = dynamic_cast<const TZEQGraphicBarcode*>(&AObj); src && src != this) {
    FBarcodeType = src->FBarcodeType;
    FText = src->FText;
    FFontsize = src->FFontsize;
  }
}

// A barcode lives as pixels on its canvas, so they are encoded as BMP into the canvas's data
// before a save. Without this the saved bytes would be empty or out of date.
void TZEQGraphicBarcode::BeforeSave() {
  TZEQGraphicBMPCanvas* canvas = Canvas();
  if (!canvas) return;
  TZEQMemoryStream& data = canvas->OrigData();
  data.SetBytes({});
  canvas->Bitmap()->SaveToStream(data, aptUnknown);
  data.Seek(0);
}

// ---- the object list -------------------------------------------------------------------

TZEQGraphicObjList::~TZEQGraphicObjList() { Clear(); }

TZEQGraphicObj* TZEQGraphicObjList::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  return FItems[size_t(AIndex)];
}

void TZEQGraphicObjList::Clear() {
  std::vector<TZEQGraphicObj*> items;
  // The list is emptied before the objects are destroyed, so it holds no dangling pointers while
  // their destructors run.
  items.swap(FItems);
  if (FOwnsObjects)
    for (TZEQGraphicObj* obj : items) delete obj;
}

// Replaces the content with copies and tells whether one of them has a text box. ASources receives
// the source object of each copy in the same order; objects that are skipped appear in neither
// list.
bool TZEQGraphicObjList::Assign(const TZEQGraphicObjList& AList, std::vector<const TZEQGraphicObj*>* ASources) {
  if (&AList == this) return false;
  Clear();
  if (ASources) ASources->clear();
  // Set after Clear, which must still treat the former objects by the former ownership.
  FOwnsObjects = true;
  bool hasTextBox = false;
  for (TZEQGraphicObj* obj : AList.FItems) {
    if (obj->FDoNotCopy) continue;
    TZEQShapeType* type = nullptr;
    TZEQPicture* picture = nullptr;
    if (const auto* shape = dynamic_cast<const TZEQGraphicShape*>(obj); shape && shape->ShapeType())
      type = FShapeTypes ? FShapeTypes->AddIfNotHas(*shape->ShapeType()) : shape->ShapeType();
    if (const auto* pict = dynamic_cast<const TZEQGraphicPicture*>(obj); pict && pict->Picture() && FPictures &&
                                                                          !dynamic_cast<const TZEQGraphicBarcode*>(obj))
      picture = FPictures->AddIfNotHas(*pict->Picture());
    // Types and pictures come from this list's own stores where it has them, so the copies do not
    // depend on the stores of the other document.
    std::unique_ptr<TZEQGraphicObj> copy = obj->CreateSame(type, picture);
    if (!copy) continue;
    copy->Assign(*obj);
    if (const auto* rot = dynamic_cast<const TZEQGraphicRotate*>(copy.get()); rot && rot->TextBox()) hasTextBox = true;
    if (ASources) ASources->push_back(obj);
    FItems.push_back(copy.release());
  }
  return hasTextBox;
}

// Moves the objects without copying them. From then on FOwnsObjects of this list decides whether
// they are deleted; the flag itself is not taken over.
void TZEQGraphicObjList::TakeAll(TZEQGraphicObjList& AList) {
  if (&AList == this) return;
  FItems.insert(FItems.end(), AList.FItems.begin(), AList.FItems.end());  // nothing moves when this fails
  AList.FItems.clear();
}

TZEQGraphicShape* TZEQGraphicObjList::FindShapeById(std::u16string_view AId) const {
  for (TZEQGraphicObj* obj : FItems)
    if (auto* shape = dynamic_cast<TZEQGraphicShape*>(obj); shape && shape->ShapeId() == AId) return shape;
  return nullptr;
}

TZEQGraphicShape* TZEQGraphicObjList::FindWatermark() const {
  for (TZEQGraphicObj* obj : FItems)
    if (auto* shape = dynamic_cast<TZEQGraphicShape*>(obj); shape && shape->FIsWatermark) return shape;
  return nullptr;
}

// Where objects overlap, the first in list order is returned; the z index is not considered.
TZEQGraphicObj* TZEQGraphicObjList::Hit(double AX, double AY) const {
  for (TZEQGraphicObj* obj : FItems)
    if (obj->Hit(AX, AY)) return obj;
  return nullptr;
}

TZEQGraphicObj* TZEQGraphicObjList::HitPara(double AX, double AY) const {
  for (TZEQGraphicObj* obj : FItems)
    if ((obj->FWrap == agow_ParaLeft || obj->FWrap == agow_ParaRight) && obj->Hit(AX, AY)) return obj;
  return nullptr;
}

TZEQGraphicObj* TZEQGraphicObjList::Selected() const {
  for (TZEQGraphicObj* obj : FItems)
    if (obj->FState == agosSelected) return obj;
  return nullptr;
}

// Takes the object out without deleting it, so the caller becomes responsible for it. False, with
// the list unchanged, when it is not here.
bool TZEQGraphicObjList::Snatch(TZEQGraphicObj* AObj) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if (*it == AObj) {
      FItems.erase(it);
      return true;
    }
  }
  return false;
}
