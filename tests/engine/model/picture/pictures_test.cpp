// The pictures store: adding, naming, signatures, decoding on demand, use counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "base/zeqerrors.h"
#include "model/zeqgraphics.h"
#include "picture_fixtures.h"

using namespace picture_test;

namespace {

// Drives a picture store and checks what comes back: names, types, bytes, sizes, pixels and
// warnings. Pictures go in as bytes, as files or with a source that is read later, and the
// counting sources and streams show when a read really happens. The fixture holds one store and
// one error manager, joined in SetUp before each test, so warning counts start at zero. The naming
// tests run the store beside a plain scan over a list of names and compare the two after every
// change.
class PicturesTest : public ::testing::Test {
 protected:
  // The store keeps reporting to FErrors for the whole test, so warnings raised long after an add
  // are counted too.
  void SetUp() override { FStore.SetErrorManager(&FErrors); }

  // The type comes from AExt, not from the bytes. The result is null when the extension is not
  // known, and the store owns the picture otherwise.
  TZEQPicture* AddBytes(const std::string& AData, std::u16string_view AExt) {
    TZEQMemoryStream in(AData);
    return FStore.AddPicture(in, AExt);
  }

  // The process id keeps parallel test runs apart. The unnamed stream closes at the end of its
  // statement, so the data is on disk before the path is returned. Each path is kept for TearDown
  // to delete.
  std::filesystem::path TempFile(const std::string& AName, const std::string& AData) {
    std::filesystem::path p = std::filesystem::temp_directory_path() / ("zeq_pic_" + std::to_string(::getpid()) + AName);
    std::ofstream(p, std::ios::binary) << AData;
    FFiles.push_back(p);
    return p;
  }

  // Removing a file that is not there is no error, so a test may delete its own file early or list
  // one that was never written.
  void TearDown() override {
    for (const auto& p : FFiles) std::filesystem::remove(p);
  }

  // Declared before the store, so it is destroyed after it and the pointer given in SetUp stays
  // good while the store goes away.
  TZEQErrorManager FErrors;
  TZEQPictures FStore;
  std::vector<std::filesystem::path> FFiles;
};

// Puts eight bytes before the body: the words 1 and 0x0100, then the body's length, all little
// endian. For "abc" that is 01 00 00 01 03 00 00 00, then the three letters.
std::string LengthHeader(const std::string& ABody) {
  std::string s;
  PutLE(s, 1, 2);
  PutLE(s, 0x0100, 2);
  PutLE(s, uint32_t(ABody.size()), 4);
  return s + ABody;
}

// A source that counts its reads and fails when told to.
class TCountingSource : public TZEQPictureSource {
 public:
  // The counter belongs to the test and must outlive the source. Several sources may share one
  // counter, which then gives their total.
  TCountingSource(std::string ABytes, int& AReads, bool AFails = false)
      : FBytes(std::move(ABytes)), FReads(AReads), FFails(AFails) {}
  // Not counted, so a test can tell asking for the size from reading the bytes.
  uint64_t Size() const override { return FBytes.size(); }
  // The count goes up before the failure check, so a failed attempt is counted as well. On failure
  // ABytes is left as it was.
  bool Read(std::string& ABytes, std::string& AError) const override {
    ++FReads;
    if (FFails) {
      AError = "entry word/media/x.png: changed since it was read";
      return false;
    }
    ABytes = FBytes;
    return true;
  }

 private:
  std::string FBytes;
  int& FReads;
  bool FFails;
};

TEST_F(PicturesTest, ASourceIsReadOnceWhenFirstAskedFor) {
  int reads = 0;
  // The source is set before the picture joins the store; all sources made here add to the same
  // counter.
  auto Lazy = [&](std::u16string_view AExt, const std::string& ABytes) {
    std::unique_ptr<TZEQPicture> p = FStore.NewPictureForExt(AExt);
    p->SetSource(std::make_shared<TCountingSource>(ABytes, reads));
    return FStore.Add(std::move(p));
  };
  TZEQPicture* png = Lazy(u".png", Png2x2());
  TZEQPicture* jpeg = Lazy(u".jpg", Jpeg2x2());
  // If the two sizes were equal, the comparison below could not be settled by size and the check
  // for no reads would mean nothing.
  ASSERT_NE(Png2x2().size(), Jpeg2x2().size());
  // Sizes tell the two apart, and a copy shares the source: nothing read.
  EXPECT_FALSE(png->Equal(*jpeg));
  // Made with no store, so the copy has to manage its data alone.
  TZEQPictureBMP copy(nullptr);
  copy.Assign(*png);
  EXPECT_EQ(png->DataSize(), Png2x2().size());
  EXPECT_FALSE(png->DataRead());
  EXPECT_EQ(reads, 0);
  // The first ask reads; the size, pixels and data after it read nothing more.
  EXPECT_EQ(png->Width(), 2);
  EXPECT_EQ(dynamic_cast<TZEQPictureBMP*>(png)->Bitmap()->PixWidth(), 2);
  EXPECT_EQ(png->OrigData().Bytes(), Png2x2());
  EXPECT_EQ(reads, 1);
  // The copy shares the source but not the bytes already read from it, so its first ask costs a
  // second read.
  EXPECT_EQ(copy.OrigData().Bytes(), Png2x2());
  EXPECT_EQ(reads, 2);
  // Loading bytes drops the source unread.
  TZEQMemoryStream in(Bmp2x2());
  // The count stays at 2 from here on: the JPEG's own source was never asked, and the BMP bytes
  // now stand in its place.
  jpeg->LoadFromStream(in);
  EXPECT_TRUE(jpeg->DataRead());
  EXPECT_EQ(jpeg->OrigData().Bytes(), Bmp2x2());
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(FErrors.WarningCount(), 0);
}

TEST_F(PicturesTest, ASourceThatCannotBeReadCostsOnlyItsPicture) {
  int reads = 0;
  auto png = FStore.NewPictureForExt(u".png");
  // The source does hold a good PNG; the flag alone makes each read fail.
  png->SetSource(std::make_shared<TCountingSource>(Png2x2(), reads, true));
  png->SetTarget(u"word/media/x.png");
  auto* p = dynamic_cast<TZEQPictureBMP*>(FStore.Add(std::move(png)));
  TZEQPicture* fine = AddBytes(Png2x2(), u"png");
  // Size, pixels and data are each asked for, yet the count below is 1: a failed read is
  // remembered and not tried again.
  EXPECT_EQ(p->Width(), 0);
  EXPECT_EQ(p->Bitmap()->PixWidth(), 0);
  EXPECT_TRUE(p->OrigData().Bytes().empty());
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(p->ReadError(), "entry word/media/x.png: changed since it was read");
  ASSERT_EQ(FErrors.WarningCount(), 1);  // one warning, not another for decoding
  std::vector<std::u16string> w;
  FErrors.GetWarnings(w);
  // The warning is built from the target set above and the text the source gave.
  EXPECT_EQ(w[0], u"Picture not read: word/media/x.png: entry word/media/x.png: changed since it was read");
  TZEQMemoryStream out;
  // Saving throws instead of writing an empty picture, and the output stream stays empty.
  EXPECT_THROW(p->SaveToStream(out), zeq::Exception);
  EXPECT_EQ(out.Size(), 0u);
  EXPECT_EQ(fine->Width(), 2);
  // Both were given the same PNG bytes, so the answer is false because p could not supply its own.
  EXPECT_FALSE(fine->Equal(*p));
}

}  // namespace

TEST_F(PicturesTest, NamesFollowTheStoreAndType) {
  auto first = FStore.NewPictureForExt(u"bmp");
  // The number is the store's count plus one, given before the picture is added. It moves on to 2
  // below only because Add came in between.
  EXPECT_EQ(first->IdName(), u"Picture1");
  EXPECT_EQ(first->UserName(), u"Picture1.bmp");
  first->SetOrigType(aptJPG);
  EXPECT_EQ(first->UserName(), u"Picture1.jpeg");
  // The user name is the id name plus the type's extension, and this type has none.
  first->SetOrigType(aptRAW);
  EXPECT_EQ(first->UserName(), u"Picture1");
  FStore.Add(std::move(first));
  // The extension may come with or without its dot and in either case.
  EXPECT_EQ(FStore.NewPictureForExt(u".PNG")->IdName(), u"Picture2");
  // A known type that is not supported still gives a picture, while an unknown extension gives
  // null.
  EXPECT_TRUE(FStore.NewPictureForExt(u"emf")->Unsupported());
  EXPECT_EQ(FStore.NewPictureForExt(u"svg"), nullptr);
}

TEST_F(PicturesTest, AddFromStreamByExtension) {
  TZEQPicture* jpeg = AddBytes(Jpeg2x2(), u"JPG");
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->OrigType(), aptJPG);
  EXPECT_EQ(jpeg->OrigData().Bytes(), Jpeg2x2());
  // The bytes are a good PNG, but the extension decides: null comes back and the count stays at 1.
  EXPECT_EQ(AddBytes(Png2x2(), u"xyz"), nullptr);
  EXPECT_EQ(FStore.Count(), 1);
  TZEQMemoryStream again(Png2x2());
  TZEQPicture* named = FStore.AddPicture(again, u"png", u"rId7");
  EXPECT_EQ(named->IdName(), u"rId7");
  // An id name already in the store gives back its entry, so the second call adds nothing and the
  // count is 2.
  EXPECT_EQ(FStore.AddPicture(again, u"png", u"rId7"), named);
  EXPECT_EQ(FStore.Count(), 2);
}

// No extension is passed here, so the type must come from the first bytes. The row with a good
// length header keeps only the body, while one extra byte breaks the match between the stated and
// the real length and the data is refused.
TEST_F(PicturesTest, SignatureTable) {
  struct Case {
    const char* Name;
    std::string Data;
    bool Added;
    TZEQPictureType Type;
    std::string Orig;  // empty: the data itself
  } cases[] = {
      {"bmp", Bmp2x2(), true, aptBMP, ""},
      {"jpeg", Jpeg2x2(), true, aptJPG, ""},
      {"metafile", std::string("\x01\x00\x00\x00\x6C\x00", 6), true, aptWMF, ""},
      {"gif87a", "GIF87a....", true, aptGIF, ""},
      {"gif89a", "GIF89a....", true, aptGIF, ""},
      {"png", Png2x2(), true, aptPNG, ""},
      {"length header", LengthHeader(Bmp2x2()), true, aptBMP, Bmp2x2()},
      {"length header, wrong length", LengthHeader(Bmp2x2()) + "x", false, aptUnknown, ""},
      {"short", "\x89P", false, aptUnknown, ""},
      {"unknown", "hello world", false, aptUnknown, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TZEQMemoryStream in(c.Data);
    TZEQPicture* p = FStore.AddPicture(in);
    ASSERT_EQ(p != nullptr, c.Added);
    // Refused data has no picture to look at, so the checks below are for added rows only.
    if (!p) continue;
    EXPECT_EQ(p->OrigType(), c.Type);
    EXPECT_EQ(p->OrigData().Bytes(), c.Orig.empty() ? c.Data : c.Orig);
    // The stream is back at its start after the add, wherever the signature check and the copying
    // left it.
    EXPECT_EQ(in.Position(), 0u);
  }
  // The body "abc" is no picture, which shows that this check looks at the header and the length
  // alone.
  TZEQMemoryStream header(LengthHeader("abc"));
  header.Seek(0);
  EXPECT_TRUE(TZEQPictures::HasLengthHeader(header));
  EXPECT_EQ(header.Position(), 0u);
}

TEST_F(PicturesTest, DecodesOnlyWhenPixelsAreAskedFor) {
  auto* pic = static_cast<TZEQPictureBMP*>(AddBytes(Png2x2(), u"png"));
  EXPECT_FALSE(pic->Decoded());
  EXPECT_EQ(pic->Width(), 2);  // from the header
  EXPECT_FALSE(pic->Decoded());
  // The call to Bitmap is what decodes; the checks on Decoded before and after it depend on this
  // order.
  auto& bmp = static_cast<TZEQBitmapVcl&>(*pic->Bitmap());
  EXPECT_TRUE(pic->Decoded());
  EXPECT_EQ(bmp.Pixels(), kColours);
  EXPECT_EQ(FErrors.WarningCount(), 0);
  // Reloading replaces the data and forgets the pixels.
  TZEQMemoryStream tiff(Tiff2x2(kColours));
  pic->LoadFromStream(tiff);
  EXPECT_EQ(pic->OrigData().Bytes(), Tiff2x2(kColours));
  EXPECT_FALSE(pic->Decoded());
}

// The size is the header's whether the pixels were asked for first or not; a body
// that does not decode gives an empty bitmap and one warning.
TEST_F(PicturesTest, UndecodableDataGivesEmptyBitmapAndOneWarning) {
  const std::string png = Png2x2(), jpeg = Jpeg2x2();
  struct Case {
    const char* Name;
    std::string Data;
    std::u16string_view Ext;
    // Used for the height too, since the pictures that have a size are square.
    int32_t Width;  // the header's
  } cases[] = {{"cut png", png.substr(0, png.size() - 20), u"png", 2},
               {"cut jpeg", jpeg.substr(0, jpeg.size() / 2), u"jpg", 2},
               {"bmp that is not", "BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", u"bmp", 0},
               {"cut tiff", Tiff2x2(kColours).substr(0, 100), u"tif", 0},
               {"gif", "GIF89a\x02\x00\x02\x00", u"gif", 0},
               {"emf", std::string("\x01\x00\x00\x00", 4), u"emf", 0},
               {"wmf", "\xD7\xCD\xC6\x9A", u"wmf", 0}};
  // Runs on over all rows and both orders, so 7 rows end at 14 warnings. A missing or a doubled
  // warning shows at the pass where it happens.
  int warnings = 0;
  for (const Case& c : cases) {
    for (bool pixelsFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (pixelsFirst ? ", pixels first" : ", size first"));
      auto* pic = static_cast<TZEQPictureBMP*>(AddBytes(c.Data, c.Ext));
      ASSERT_NE(pic, nullptr);
      // In the other order this block is skipped, so Bitmap is the first thing asked of the
      // picture.
      if (!pixelsFirst) {
        EXPECT_EQ(pic->Width(), c.Width);
        EXPECT_EQ(pic->Height(), c.Width);
      }
      EXPECT_EQ(pic->Bitmap()->PixWidth(), 0);
      EXPECT_EQ(pic->Bitmap()->PixHeight(), 0);
      EXPECT_EQ(pic->Width(), c.Width);
      EXPECT_EQ(pic->Height(), c.Width);
      EXPECT_EQ(FErrors.WarningCount(), ++warnings);
    }
  }
}

TEST_F(PicturesTest, AddPictureFromFile) {
  std::filesystem::path png = TempFile("a.PNG", Png2x2());
  // The full path serves as the id name, which is what lets the second call find the entry.
  std::u16string name = zeq::FromUtf8(png.string());
  TZEQPicture* p = FStore.AddPicture(name);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->IdName(), name);
  EXPECT_EQ(p->OrigType(), aptPNG);
  // With the file gone, the next call can succeed only through the name.
  std::filesystem::remove(png);
  EXPECT_EQ(FStore.AddPicture(name), p);  // found by name, the file is not read again
  // A file with an unknown extension gives null, while a missing file throws. Neither leaves an
  // entry, so the count ends at 1.
  EXPECT_EQ(FStore.AddPicture(zeq::FromUtf8(TempFile("b.txt", "text").string())), nullptr);
  try {
    FStore.AddPicture(u"/no/such/picture.png");
    FAIL();
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Can not find picture: /no/such/picture.png");
  }
  EXPECT_EQ(FStore.Count(), 1);
}

TEST_F(PicturesTest, SaveToFileWithOriginalExtension) {
  TZEQPicture* jpeg = AddBytes(Jpeg2x2(), u"jpg");
  std::filesystem::path target = TempFile("out.png", "");
  std::filesystem::path written = target;
  written.replace_extension(".jpeg");
  // Listed before the save, so TearDown removes the file even when a check below fails.
  FFiles.push_back(written);
  // With true, the picture's own type picks the extension: out.png is asked for and out.jpeg is
  // written.
  jpeg->SaveToFile(target, true);
  std::ifstream in(written, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, Jpeg2x2());
  // Saving leaves the data at its start, so the next reader gets all of it.
  EXPECT_EQ(jpeg->OrigData().Position(), 0u);
}

TEST_F(PicturesTest, FindersAndUniqueIdNames) {
  TZEQPicture* a = AddBytes(Png2x2(), u"png");
  TZEQPicture* b = AddBytes(Bmp2x2(), u"bmp");
  a->SetRId(u"rId1");
  a->SetTarget(u"media/image1.png");
  b->SetRId(u"rId2");
  EXPECT_EQ(FStore.FindByRId(u"rId2"), b);
  EXPECT_EQ(FStore.FindByTarget(u"media/image1.png"), a);
  EXPECT_EQ(FStore.FindByIdName(u"Picture2"), b);
  // This finder takes the user name, with its extension, where FindByIdName takes the bare id
  // name.
  EXPECT_EQ(FStore.Find(u"Picture1.png"), a);
  EXPECT_EQ(FStore.Find(b), 1);
  // Relationship ids are matched with case.
  EXPECT_EQ(FStore.FindByRId(u"RID1"), nullptr);
  // A copy from elsewhere gets a name no entry uses.
  TZEQPictures other;
  TZEQMemoryStream in(Jpeg2x2());
  TZEQPicture* foreign = other.AddPicture(in, u"jpg");
  // Clashes with the name of the first entry on purpose. The store has two entries, so the first
  // number tried is 3, and it is free.
  foreign->SetIdName(u"Picture1");
  TZEQPicture* copy = FStore.AddIfNotHas(*foreign);
  EXPECT_EQ(copy->IdName(), u"Picture3");
  EXPECT_EQ(copy->OrigData().Bytes(), Jpeg2x2());
  EXPECT_EQ(copy->OrigType(), aptJPG);
  // The copy is now called Picture3 and the foreign picture Picture1, so the match is by content,
  // not by name.
  EXPECT_EQ(FStore.AddIfNotHas(*foreign), copy);
  EXPECT_EQ(FStore.Count(), 3);
}

TEST_F(PicturesTest, CanvasesAndUseCounts) {
  TZEQGraphicBMPCanvas* canvas = FStore.AddIfNotHas(u"bar1", 10, 4);
  EXPECT_EQ(canvas->Width(), 10);
  EXPECT_EQ(canvas->Update(), agbcuOnce);
  // The same name gives back the same canvas instead of a second one.
  EXPECT_EQ(FStore.AddIfNotHas(u"bar1", 10, 4), canvas);
  EXPECT_EQ(canvas->RefCount(), 0);  // the store counts nothing; objects do
  // This asks for 2 to the power of 40 pixels, more than a 32-bit pixel cap can ever allow. The
  // entry is still added, but with no size.
  TZEQGraphicBMPCanvas* huge = FStore.AddCanvas(u"huge", 1 << 20, 1 << 20);
  EXPECT_EQ(huge->Width(), 0);
  TZEQPicture* plain = AddBytes(Png2x2(), u"png");
  try {
    // The name belongs to an ordinary picture, which cannot be handed out as a canvas, so the call
    // throws.
    FStore.AddIfNotHas(plain->IdName(), 1, 1);
    FAIL();
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Picture is not BMP Canvas");
  }
  {
    // The object counts as a user of the picture for as long as this block lasts.
    TZEQGraphicPicture obj(plain);
    EXPECT_EQ(plain->RefCount(), 1);
    // Does nothing while the picture is in use: it is still found at index 2, after the two
    // canvases. The same call after the block removes it.
    FStore.Remove(plain);
    EXPECT_EQ(FStore.Find(plain), 2);
  }
  EXPECT_EQ(plain->RefCount(), 0);
  FStore.Remove(plain);
  EXPECT_EQ(FStore.Count(), 2);
}

namespace {

// The naming rule as a scan over the names: what MakeIdNameUnique gives
// without its index.
struct TNamesByScan {
  std::vector<std::u16string> Names;
  // Skips the entry by its index, not its name, so a second entry with the same name counts as a
  // clash.
  bool UsedByOther(const std::u16string& AName, size_t ASelf) const {
    for (size_t i = 0; i < Names.size(); ++i)
      if (i != ASelf && Names[i] == AName) return true;
    return false;
  }
  // A name that is not empty and not shared is kept. Otherwise numbers are tried from the list
  // size plus one, with the entry itself counted: in a, a, Picture4 the second a tries 4, finds it
  // taken and becomes Picture5.
  void MakeUnique(size_t ASelf) {
    if (!Names[ASelf].empty() && !UsedByOther(Names[ASelf], ASelf)) return;
    int64_t n = int64_t(Names.size()) + 1;
    while (UsedByOther(u"Picture" + zeq::FormatInt(n), ASelf)) ++n;
    Names[ASelf] = u"Picture" + zeq::FormatInt(n);
  }
};

}  // namespace

TEST_F(PicturesTest, UniqueIdNamesAreThoseOfAScanAfterEveryChange) {
  // Names that collide, numbers taken ahead of the count, names that only
  // look like numbers, renames and deletions in between.
  const std::u16string kNames[] = {u"image1.png", u"image1.png", u"Picture1", u"Picture2",  u"Picture7",
                                   u"Picture9",   u"Picture07",  u"Picture",  u"Picture-1", u"Picture12x",
                                   u"",           u"Picture30",  u"a.jpeg"};
  TNamesByScan scan;
  // A fixed seed gives the same steps on each run, so a failing step number can be repeated.
  uint32_t seed = 12345;
  // A small linear congruential generator. Unsigned overflow wraps by definition, and the upper
  // bits are used because the low ones repeat after short cycles.
  auto next = [&](uint32_t AMod) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % AMod;
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    // Of ten values, six add, two rename and two delete, so the list tends to grow. An empty store
    // always adds, since the other branches need an index to draw.
    const uint32_t what = next(10);
    const std::u16string& name = kNames[next(uint32_t(std::size(kNames)))];
    if (what < 6 || FStore.Count() == 0) {
      // As the Word import names a picture: by its part's file name.
      std::unique_ptr<TZEQPicture> p = FStore.NewPictureForExt(u"png");
      // Holds the place with the name the store gave; it is replaced below once the store's entry
      // has been renamed too.
      scan.Names.push_back(p->IdName());
      TZEQPicture* added = FStore.Add(std::move(p));
      added->SetIdName(name);
      added->MakeIdNameUnique();
      scan.Names.back() = name;
      scan.MakeUnique(scan.Names.size() - 1);
    } else if (what < 8) {
      const int32_t at = int32_t(next(uint32_t(FStore.Count())));
      FStore.Items(at)->SetIdName(name);  // duplicates allowed until made unique
      scan.Names[size_t(at)] = name;
      // A 6 leaves the duplicate standing, so later steps also meet a list whose names are not
      // unique.
      if (what == 7) {
        FStore.Items(at)->MakeIdNameUnique();
        scan.MakeUnique(size_t(at));
      }
    } else {
      const int32_t at = int32_t(next(uint32_t(FStore.Count())));
      FStore.Delete(at);
      // Both lists close the gap, so the same index means the same entry afterwards.
      scan.Names.erase(scan.Names.begin() + at);
    }
    ASSERT_EQ(FStore.Count(), int32_t(scan.Names.size()));
    // The whole list is compared, since a change to one entry must leave the other names alone.
    for (int32_t i = 0; i < FStore.Count(); ++i) ASSERT_EQ(FStore.Items(i)->IdName(), scan.Names[size_t(i)]) << i;
    // Found by name: the first entry of that name.
    const auto first = std::find(scan.Names.begin(), scan.Names.end(), name);
    TZEQPicture* found = FStore.FindByIdName(name);
    if (first == scan.Names.end())
      ASSERT_EQ(found, nullptr);
    else
      ASSERT_EQ(found, FStore.Items(int32_t(first - scan.Names.begin())));
  }
  // A copy into the store is named before it is in the list: the smallest
  // number from the count up that no entry has.
  TZEQPictures other;
  TZEQMemoryStream in(Jpeg2x2());
  TZEQPicture* foreign = other.AddPicture(in, u"jpg");
  foreign->SetIdName(u"image1.png");
  auto used = [&](const std::u16string& AName) {
    return std::find(scan.Names.begin(), scan.Names.end(), AName) != scan.Names.end();
  };
  // Worked out before the copy is added, so the count is still without it. The other entries hold
  // no picture data, so the JPEG matches none of them and a new entry is made.
  int64_t n = FStore.Count() + 1;
  while (used(u"Picture" + zeq::FormatInt(n))) ++n;
  TZEQPicture* copy = FStore.AddIfNotHas(*foreign);
  EXPECT_EQ(copy->IdName(), u"Picture" + zeq::FormatInt(n));
  EXPECT_EQ(FStore.IdNameCount(copy->IdName()), 1);
  // An entry of no store.
  TZEQPictureBMP alone(nullptr);
  alone.SetIdName(u"");
  // With no store there are no other names to avoid, so the empty name becomes number 1.
  alone.MakeIdNameUnique();
  EXPECT_EQ(alone.IdName(), u"Picture1");
  EXPECT_EQ(alone.UserName(), u"Picture1.bmp");
  FStore.Clear();
  // Clearing must also empty the name index, or number 1 would still look taken.
  EXPECT_EQ(FStore.FreePictureNumber(1), 1);
  EXPECT_EQ(FStore.FindByIdName(u"image1.png"), nullptr);
}

namespace {

// A source of the given size that counts whole reads and streams opened;
// its bytes are made when read, so a claimed size costs nothing.
class TStepSource : public TZEQPictureSource {
 public:
  // A claim of 0 means the true size. The size is taken from FBytes because ABytes has been moved
  // from by then, and FBytes is declared first so that it is ready.
  TStepSource(std::string ABytes, int& AReads, int& AOpens, uint64_t AClaim = 0)
      : FBytes(std::move(ABytes)), FClaim(AClaim ? AClaim : FBytes.size()), FReads(AReads), FOpens(AOpens) {}
  uint64_t Size() const override { return FClaim; }
  bool Read(std::string& ABytes, std::string&) const override {
    ++FReads;
    ABytes = FBytes;
    return true;
  }
  // Counted apart from whole reads, so a test can tell comparing in steps from loading everything.
  // The caller owns the stream.
  std::unique_ptr<TZEQStream> Open(std::string&) const override {
    ++FOpens;
    return std::make_unique<TZEQMemoryStream>(FBytes);
  }

 private:
  std::string FBytes;
  uint64_t FClaim;
  int& FReads;
  int& FOpens;
};

// A stream that claims a size and reads nothing.
class TClaimStream : public TZEQStream {
 public:
  explicit TClaimStream(uint64_t ASize) : FSize(ASize) {}
  // Counts the calls, so a test can show that the stream was refused on its size alone.
  size_t Read(void*, size_t) override {
    ++FReads;
    return 0;
  }
  uint64_t Size() const override { return FSize; }
  uint64_t Position() const override { return 0; }
  void Seek(uint64_t) override {}
  int FReads = 0;

 private:
  uint64_t FSize;
};

}  // namespace

TEST_F(PicturesTest, TheStoreHoldsTheSourceBytesOfOnePictureAtATime) {
  int reads = 0, opens = 0;
  // Four pictures of one size, the last two alike.
  std::string png = Png2x2(), other = png;
  // Flips one bit near the end: the length stays the same, so only comparing the bytes can tell
  // the two apart.
  other[other.size() - 5] ^= 1;
  const std::string bytes[] = {png, other, png + "", png};
  std::vector<TZEQPicture*> pics;
  for (const std::string& b : bytes) {
    std::unique_ptr<TZEQPicture> p = FStore.NewPictureForExt(u".png");
    p->SetSource(std::make_shared<TStepSource>(b, reads, opens));
    pics.push_back(FStore.Add(std::move(p)));
  }
  // Compared in steps: nothing read whole, nothing held.
  EXPECT_FALSE(pics[0]->Equal(*pics[1]));
  EXPECT_TRUE(pics[2]->Equal(*pics[3]));
  EXPECT_EQ(reads, 0);
  // Two comparisons, each opening one stream on both sides.
  EXPECT_EQ(opens, 4);
  EXPECT_EQ(FStore.Holding(), nullptr);
  // Read in turn: each read frees the bytes read before.
  for (size_t i = 0; i < pics.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pics[i]->OrigData().Bytes(), bytes[i]);
    EXPECT_EQ(FStore.Holding(), pics[i]);
    // Only the picture just read may have its bytes; the one from the pass before has lost them.
    for (size_t k = 0; k < pics.size(); ++k) EXPECT_EQ(pics[k]->DataRead(), k == i) << k;
  }
  EXPECT_EQ(reads, 4);
  // Sizes and pixels found once stay; bytes asked for again are read again.
  EXPECT_EQ(pics[3]->Width(), 2);
  EXPECT_EQ(dynamic_cast<TZEQPictureBMP*>(pics[3])->Bitmap()->PixWidth(), 2);
  // Its bytes were freed in the loop, so this is the fifth read, and it frees those of the last
  // picture.
  EXPECT_EQ(pics[0]->OrigData().Bytes(), png);
  EXPECT_EQ(pics[3]->Width(), 2);
  EXPECT_FALSE(pics[3]->DataRead());
  EXPECT_EQ(reads, 5);
  // One held compares with one streamed; a copy shares the source, not the bytes.
  EXPECT_TRUE(pics[0]->Equal(*pics[2]));
  // Comparing with a streamed picture does not change which one is held.
  EXPECT_EQ(FStore.Holding(), pics[0]);
  TZEQPicture* copy = FStore.AddIfNotHas(*pics[1]);
  EXPECT_EQ(copy, pics[1]);
  TZEQPictureBMP alone(nullptr);
  alone.Assign(*pics[0]);
  EXPECT_FALSE(alone.DataRead());
  // The held entry removed, then the store cleared while it holds another.
  FStore.Delete(0);
  EXPECT_EQ(FStore.Holding(), nullptr);
  EXPECT_EQ(pics[1]->OrigData().Bytes(), other);
  FStore.Clear();
  EXPECT_EQ(FStore.Holding(), nullptr);
  EXPECT_EQ(FErrors.WarningCount(), 0);
}

TEST_F(PicturesTest, APictureOverItsCapIsRefusedUnreadWithItsName) {
  constexpr uint64_t kOver = zeq::Limits::MaxPictureSize + 1;
  const std::string why = "too large (" + std::to_string(kOver) + " bytes, over the cap of " +
                          std::to_string(zeq::Limits::MaxPictureSize) + " bytes)";
  int reads = 0, opens = 0;
  std::unique_ptr<TZEQPicture> p = FStore.NewPictureForExt(u".png");
  // The source has a small PNG but claims one byte over the cap, so the refusal rests on the
  // claimed size.
  p->SetSource(std::make_shared<TStepSource>(Png2x2(), reads, opens, kOver));
  p->SetTarget(u"word/media/zeros.png");
  TZEQPicture* big = FStore.Add(std::move(p));
  TZEQPicture* same = FStore.Add(FStore.NewPictureForExt(u".png"));
  // Set after the picture was added, the other way round from the first one; the cap holds in both
  // orders.
  same->SetSource(std::make_shared<TStepSource>(Png2x2(), reads, opens, kOver));
  EXPECT_FALSE(big->Equal(*same));  // refused unread: no data to match
  EXPECT_EQ(big->Width(), 0);
  EXPECT_TRUE(big->OrigData().Bytes().empty());
  EXPECT_EQ(big->ReadError(), why);
  TZEQMemoryStream out;
  EXPECT_THROW(big->SaveToStream(out), zeq::Exception);
  // Checked after comparing, asking for the size and data and saving, so none of these touched the
  // source.
  EXPECT_EQ(reads + opens, 0);
  std::vector<std::u16string> w;
  FErrors.GetWarnings(w);
  // The second picture is refused as well and may warn too, so only the first warning is pinned
  // down.
  ASSERT_GE(w.size(), 1u);
  EXPECT_EQ(w[0], u"Picture not read: word/media/zeros.png: " + zeq::FromUtf8(why));
  // A stream over the cap is refused too, without reading it.
  TClaimStream claim(kOver);
  // The picture is still added, with the reason kept in it and no data, so a refused stream
  // differs from an unknown type, which gives null.
  TZEQPicture* loaded = FStore.AddPicture(claim, u"png");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(claim.FReads, 0);
  EXPECT_EQ(loaded->ReadError(), why);
  EXPECT_EQ(loaded->DataSize(), 0u);
}
