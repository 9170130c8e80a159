#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../package/cfb_check.h"
#include "doc_fixture.h"
#include "import/zeqdocrecords.h"
#include "import/zeqdocstream.h"
#include "import/zeqreaddoc.h"
#include "import/zeqwordmill.h"
#include "package/zeqreadwritezip5.h"
#include "testfolder.h"

namespace {

namespace fs = std::filesystem;
using cfbtest::Pattern;

using cfbcheck::Slurp;

void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string All(const TZqMSWordStream& AStream) {
  std::string out;
  AStream.ReadAll(out);
  return out;
}

class DocStreams : public TTestFolder {
 protected:
  // The process id in the name: other checkouts run these tests at the same time.
  DocStreams() : TTestFolder("zeq_docstreams_" + std::to_string(::getpid()) + "_") {}
};

// Each size of the table written, changed in place to another size of the
// table (across the mini stream cutoff and sector ends both ways), and read
// back by our reader and by olefile; `file` names each a compound document.
TEST_F(DocStreams, SizesWrittenModifiedAndReadBack) {
  const size_t sizes[] = {0, 1, 63, 64, 4095, 4096, 4097, 512u << 10, 8u << 20};
  const size_t n = std::size(sizes);
  cfbcheck::TOleManifest written(dir, "written"), modified(dir, "modified");
  for (uint16_t version : {3, 4}) {
    for (size_t i = 0; i < n; ++i) {
      const fs::path file = dir / ("v" + std::to_string(version) + "_" + std::to_string(i) + ".doc");
      std::string doc = Pattern(sizes[i], uint32_t(i + 1)), tbl = Pattern(sizes[(i + 5) % n] / 7, uint32_t(i + 50));
      TZqMSWordStreams w;
      w.OpenWrite(file, version);
      ASSERT_FALSE(fs::exists(file));  // nothing is there before Close
      w.Doc()->Write(doc.data(), doc.size());
      w.Tbl()->Write(tbl.data(), tbl.size());
      EXPECT_EQ(w.Data(), nullptr);
      w.Close();
      const std::string kind = cfbcheck::FileKind(file);
      EXPECT_TRUE(cfbcheck::IsCompoundKind(kind)) << kind;
      {
        TZqMSWordStreams r;
        r.OpenRead(file);
        EXPECT_EQ(r.Storage()->MajorVersion(), version);
        EXPECT_TRUE(All(*r.Doc()) == doc) << file;
        EXPECT_EQ(r.Data(), nullptr);
        r.OpenTable(false);
        EXPECT_TRUE(All(*r.Tbl()) == tbl) << file;
        EXPECT_EQ(cfbcheck::TreeFault(*r.Storage()), "");
      }
      written.Add(file, "WordDocument", doc);
      written.Add(file, "0Table", tbl);
      written.Count(file, 2);
      // Modified to another size: cut or grown with zeros, then bytes
      // written in the middle and past the end; the table stream grows.
      const fs::path copy = dir / ("m_" + file.filename().string());
      fs::copy_file(file, copy);
      const size_t to = sizes[(i + 3) % n];
      {
        TZqMSWordStreams m;
        m.OpenModify(copy);
        EXPECT_TRUE(m.Modify());
        m.Doc()->SetSize(to);
        m.Doc()->Seek(int32_t(to / 2), 0);
        m.Doc()->Write("in place", 8);
        m.OpenTable(false);
        m.Tbl()->Seek(0, 2);
        m.Tbl()->Write("more", 4);
        m.Close();
      }
      doc.resize(to, '\0');
      doc.resize(std::max(doc.size(), to / 2 + 8), '\0');
      doc.replace(to / 2, 8, "in place");
      tbl += "more";
      TZqMSWordStreams r;
      r.OpenRead(copy);
      EXPECT_TRUE(All(*r.Doc()) == doc) << copy;
      r.OpenTable(false);
      EXPECT_TRUE(All(*r.Tbl()) == tbl) << copy;
      modified.Add(copy, "WordDocument", doc);
      modified.Add(copy, "0Table", tbl);
      modified.Count(copy, 2);
    }
  }
  EXPECT_EQ(written.Check(), "");
  EXPECT_EQ(modified.Check(), "");
}

// Every write operation lays its bytes down little-endian; WrittenBytes,
// DropAnchor and AnchorSize as each operation moves them.
TEST_F(DocStreams, WriteOperationsCountAndAnchor) {
  struct TCase {
    const char* name;
    std::function<void(TZqMSWordStream&)> op;
    std::string bytes;  // what the operation writes from position 10
    uint32_t counted;   // WrittenBytes after it
    int64_t anchor;     // AnchorSize after it, the anchor dropped at 10
  } cases[] = {
      {"Write", [](TZqMSWordStream& S) { S.Write("abcde", 5); }, "abcde", 5, 5},
      {"WriteByte", [](TZqMSWordStream& S) { S.WriteByte(0xE9); }, "\xE9", 1, 1},
      {"WriteWord", [](TZqMSWordStream& S) { S.WriteWord(0x1234); }, "\x34\x12", 2, 2},
      {"WriteLw", [](TZqMSWordStream& S) { S.WriteLw(0xA1B2C3D4u); }, "\xD4\xC3\xB2\xA1", 4, 4},
      {"WriteChar", [](TZqMSWordStream& S) { S.WriteChar(u'\u4E2D'); }, "\x2D\x4E", 0, 2},
      {"WriteStr", [](TZqMSWordStream& S) { S.WriteStr(u"ab\u00E9"); }, std::string("a\0b\0\xE9\0", 6), 0, 6},
      {"Pad", [](TZqMSWordStream& S) { S.Pad(7); }, std::string(7, '\0'), 7, 7},
      {"Pad0", [](TZqMSWordStream& S) { S.Pad(0); }, "", 0, 0},
      {"SeekBack", [](TZqMSWordStream& S) { S.Seek(-4, 1); }, "", 0, -4},
      {"SeekEndThenWord", [](TZqMSWordStream& S) { S.Seek(0, 2); S.WriteWord(1); }, "", 2, 12},
      {"WordThenLw", [](TZqMSWordStream& S) { S.WriteWord(1); S.WriteLw(2); }, std::string("\1\0\2\0\0\0", 6), 6, 6},
  };
  cfbcheck::TOleManifest ole(dir);
  for (const TCase& c : cases) {
    const fs::path file = dir / (std::string(c.name) + ".doc");
    TZqMSWordStreams w;
    w.OpenWrite(file);
    TZqMSWordStream& s = *w.Doc();
    s.WriteStr(u"0123456789");  // 20 bytes, not counted
    s.Seek(10, 0);
    s.DropAnchor();
    EXPECT_EQ(s.AnchorPos(), 10u);
    c.op(s);
    EXPECT_EQ(s.WrittenBytes(), c.counted) << c.name;
    EXPECT_EQ(s.AnchorSize(), c.anchor) << c.name;
    w.Close();
    std::string want = std::string("0\0" "1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "9\0", 20);
    if (!c.bytes.empty()) want.replace(10, std::min(c.bytes.size(), want.size() - 10), c.bytes);
    if (std::string(c.name) == "SeekEndThenWord") want += std::string("\1\0", 2);
    TZqMSWordStreams r;
    r.OpenRead(file);
    EXPECT_EQ(All(*r.Doc()), want) << c.name;
    ole.Add(file, "WordDocument", want);
  }
  EXPECT_EQ(ole.Check(), "");
}

// The reads, over bytes of their own.
TEST_F(DocStreams, ReadOperations) {
  const fs::path file = dir / "reads.doc";
  {
    TZqMSWordStreams w;
    w.OpenWrite(file);
    const std::string bytes = std::string("\x41\xE9\xFF", 3) + std::string("\x03\x00" "a\0b\0c\0\0\0" "Z", 11) +
                              std::string("\x34\x12" "x\0\x2D\x4E", 6);
    w.Doc()->Write(bytes.data(), bytes.size());
    w.Close();
  }
  TZqMSWordStreams r;
  r.OpenRead(file);
  TZqMSWordStream& s = *r.Doc();
  EXPECT_EQ(s.ReadStr(true, 3u), u"\u0041\u00E9\u00FF");
  EXPECT_EQ(s.ReadStr(-1), u"abc");  // the count, the text, its terminator skipped
  EXPECT_EQ(s.ReadChar(true), u'Z');
  EXPECT_EQ(s.ReadWord(), 0x1234);
  EXPECT_EQ(s.ReadChar(false), u'x');
  EXPECT_EQ(s.Pos(), 18u);
  EXPECT_EQ(s.ReadStr(false, 18u, 20u), u"\u4E2D");
  EXPECT_EQ(s.Seek(3, 0), 3u);
  EXPECT_EQ(s.ReadStr(true, 3u, 5u), std::u16string(u"\x03\x00", 2));
  EXPECT_EQ(s.Seek(-2, 2), 18u);
  char buf[8];
  EXPECT_EQ(s.Read(buf, 8), 2u);  // short at the end, no error
  EXPECT_EQ(s.Read(buf, 8), 0u);
  EXPECT_THROW(s.ReadWord(), zeq::EStorageError);
  EXPECT_THROW(s.Seek(-1, 0), zeq::EStorageError);
  EXPECT_EQ(s.Size(), 20u);
  EXPECT_EQ(s.Pos(), 20u);
  s.Seek(0, 0);
  EXPECT_EQ(s.ReadStr(0), u"");  // no count, no terminator
  EXPECT_EQ(s.Pos(), 0u);
  // Read mode does not write.
  EXPECT_THROW(s.WriteByte(1), zeq::EStorageError);
  EXPECT_THROW(s.SetSize(1), zeq::EStorageError);
  s.Close();
  EXPECT_THROW(s.Pos(), zeq::EStorageError);
}

// The open steps' messages, and the storage errors after them.
TEST_F(DocStreams, OpenStepsAndTheirFailures) {
  const fs::path text = dir / "plain.doc", missing = dir / "missing.doc";
  Spit(text, "just some text, no compound file");
  for (bool modify : {false, true}) {
    auto open = [&](const fs::path& AFile) -> std::string {
      TZqMSWordStreams s;
      try {
        modify ? s.OpenModify(AFile) : s.OpenRead(AFile);
      } catch (const zeq::EStorageError& e) {
        return std::string("storage: ") + e.Detail();
      } catch (const zeq::Exception& e) {
        return e.what();
      }
      return "";
    };
    EXPECT_EQ(open(""), "Filename is missing");
    EXPECT_EQ(open(text), "Can not open file: " + text.string());
    EXPECT_EQ(open(missing), "Can not open file: " + missing.string());
    EXPECT_EQ(open(dir), "Can not open file: " + dir.string());
    const fs::path other = dir / "other.doc";
    Spit(other, cfbtest::Build({{u"Other", "x"}}).bytes);
    EXPECT_EQ(open(other), "storage: stream WordDocument: not found");
  }
  TZqMSWordStreams empty;
  EXPECT_THROW(empty.OpenWrite(""), zeq::Exception);
  // A file without Data opens, Data nil; 1Table is not there.
  const fs::path doc = dir / "doc.doc";
  doctest::Doc d = doctest::Simple(u"text\r");
  d.flags = 0;  // 0Table
  Spit(doc, doctest::Build(d));
  TZqMSWordStreams r;
  r.OpenRead(doc);
  EXPECT_NE(r.Doc(), nullptr);
  EXPECT_EQ(r.Data(), nullptr);
  try {
    r.OpenTable(true);
    ADD_FAILURE();
  } catch (const zeq::EStorageError& e) {
    EXPECT_STREQ(e.what(), "Storage error");
    EXPECT_EQ(e.Detail(), "stream 1Table: not found");
    EXPECT_EQ(zeq::ErrorText(e), "Storage error: stream 1Table: not found");
  }
  r.OpenTable(false);
  EXPECT_NE(r.Tbl(), nullptr);
  // Read mode shares the file, modify mode wants it alone.
  TZqMSWordStreams other;
  EXPECT_NO_THROW(other.OpenRead(doc));
  TZqMSWordStreams m;
  EXPECT_THROW(m.OpenModify(doc), zeq::EStorageError);
  r.Close();
  other.Close();
  EXPECT_NO_THROW(m.OpenModify(doc));
}

// A fixture .doc changed in place: the .doc reader reads the new text; a
// change never closed leaves the file as it was.
TEST_F(DocStreams, ModifiedDocReadsTheChangedText) {
  const fs::path file = dir / "hello.doc";
  Spit(file, doctest::Build(doctest::Simple(u"Hello world\r")));
  const std::string before = Slurp(file);
  {
    TZqMSWordStreams m;
    m.OpenModify(file);
    m.Doc()->Seek(1024, 0);  // the piece's text follows the file information block
    m.Doc()->WriteChar(u'J');
    m.Doc()->Seek(1024 + 12, 0);
    m.Doc()->WriteStr(u"W");
    // dropped: not closed
  }
  EXPECT_EQ(Slurp(file), before);
  {
    TZqMSWordStreams m;
    m.OpenModify(file);
    m.Doc()->Seek(1024, 0);
    m.Doc()->WriteChar(u'J');
    m.Doc()->Seek(1024 + 12, 0);
    m.Doc()->WriteStr(u"W");
    m.Close();
  }
  TWordmill mill;
  mill.LoadFromFile(file);
  EXPECT_EQ(zeq::ToUtf8(mill.Editor().PlainText()), "Jello World");
  cfbcheck::TOleManifest ole(dir);
  ole.Count(file, 2);
  EXPECT_EQ(ole.Check(), "");
}

// A modify whose write fails half way (the file size limit stands in for a
// full disk) raises the storage error and leaves the original, and nothing
// else, in the folder.
TEST_F(DocStreams, FailedModifyLeavesTheOriginal) {
  const fs::path file = dir / "keep.doc";
  Spit(file, doctest::Build(doctest::Simple(u"Keep me\r")));
  const std::string before = Slurp(file);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{before.size() + 4096, before.size() + 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 1;
    try {
      TZqMSWordStreams m;
      m.OpenModify(file);
      m.Doc()->Seek(0, 2);
      m.Doc()->Pad(1u << 20);
      m.Close();
    } catch (const zeq::EStorageError& e) {
      code = e.Detail().find("write of") != std::string::npos ? 0 : 2;
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Slurp(file), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // The permissions of the file stay through a modify.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TZqMSWordStreams m;
  m.OpenModify(file);
  m.Doc()->Seek(1024, 0);
  m.Doc()->WriteChar(u'P');
  m.Close();
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A modify replaces the file: its owner stays where the process may keep
// it, a symbolic link stays and its file changes, another hard link keeps
// the old bytes.
TEST_F(DocStreams, ModifyReplacesTheFile) {
  const fs::path file = dir / "linked.doc";
  Spit(file, doctest::Build(doctest::Simple(u"Keep me\r")));
  const std::string before = Slurp(file);
  fs::create_hard_link(file, dir / "other.doc");
  fs::create_symlink("linked.doc", dir / "link.doc");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  TZqMSWordStreams m;
  m.OpenModify(dir / "link.doc");
  m.Doc()->Seek(1024, 0);
  m.Doc()->WriteChar(u'P');
  m.Close();
  EXPECT_TRUE(fs::is_symlink(dir / "link.doc"));
  EXPECT_NE(Slurp(file), before);
  EXPECT_EQ(Slurp(dir / "other.doc"), before);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
  }
}

// The font table as Write lays it down reads back to the same fonts; an
// empty table is written as the preset entry.
TEST_F(DocStreams, FontTableWrittenReadsBack) {
  TZEQDocFonts fonts;
  TZEQDocFont& a = fonts.Add();
  a.Fffid = 0x16;
  a.FwWeight = 700;
  a.Fchs = 134;
  for (uint8_t i = 0; i < 10; ++i) a.Fpanose[i] = uint8_t(i + 1);
  for (uint8_t i = 0; i < 24; ++i) a.Ffs[i] = uint8_t(0xA0 + i);
  a.FxszFfn = u"\u5B8B\u4F53";
  fonts.AddDefault();
  const fs::path file = dir / "fonts.doc";
  TZqMSWordStreams w;
  w.OpenWrite(file);
  fonts.Write(*w.Tbl());
  TZEQDocFonts none;
  w.Doc()->Seek(0, 0);
  none.Write(*w.Doc());
  w.Close();

  TZqMSWordStreams r;
  r.OpenRead(file);
  r.OpenTable(false);
  const std::string tbl = All(*r.Tbl());
  TZEQDocFonts back;
  back.Read(0, tbl, uint32_t(tbl.size()));
  ASSERT_EQ(back.Count(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TZEQDocFont& x = fonts.GetItems(i);
    const TZEQDocFont& y = back.GetItems(i);
    EXPECT_EQ(y.Fffid, x.Fffid);
    EXPECT_EQ(y.Weight(), x.Weight());
    EXPECT_EQ(y.Fchs, x.Fchs);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(y.Fpanose), 10), std::string(reinterpret_cast<const char*>(x.Fpanose), 10));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(y.Ffs), 24), std::string(reinterpret_cast<const char*>(x.Ffs), 24));
    EXPECT_EQ(y.Name(), x.Name());
  }
  // The preset entry, byte by byte.
  const std::string preset = All(*r.Doc());
  const std::string want = std::string("\x01\x00\x00\x00", 4) + char(2 * 5 + 39) + char(46) + std::string("\x90\x01", 2) +
                           std::string(2, '\0') + std::string("\x02\x0B\x06\x04\x02\x02\x02\x02\x02\x04", 10) +
                           std::string("\x87\x7A\x00\x20\x00\x00\x00\x80\x08\x00\x00\x00\x00\x00\x00\x00"
                                       "\xFF\x01\x00\x00\x00\x00\x00\x00",
                                       24) +
                           std::string("A\0r\0i\0a\0l\0", 10);
  EXPECT_EQ(preset, want);
  // A name followed by a zero and an alternate name reads as the name; an
  // entry cut short keeps what it holds; a table outside the stream gives none.
  std::string alt = want;
  alt[4] = char(2 * 9 + 39);
  alt += std::string("\0\0A\0l\0t\0", 8);
  TZEQDocFonts withAlt;
  withAlt.Read(0, alt, uint32_t(alt.size()));
  ASSERT_EQ(withAlt.Count(), 1u);
  EXPECT_EQ(withAlt.GetItems(0).Name(), u"Arial");
  TZEQDocFonts cut;
  cut.Read(0, want.substr(0, 10), 10);
  ASSERT_EQ(cut.Count(), 1u);
  EXPECT_EQ(cut.GetItems(0).Fffid, 46);
  EXPECT_EQ(cut.GetItems(0).Name(), u"");
  TZEQDocFonts outside;
  outside.Read(4, want, uint32_t(want.size()));
  EXPECT_EQ(outside.Count(), 0u);
  TZEQDocFonts tooLong;
  tooLong.Add().FxszFfn = std::u16string(109, u'x');
  TZqMSWordStreams w2;
  w2.OpenWrite(dir / "long.doc");
  EXPECT_THROW(tooLong.Write(*w2.Doc()), zeq::Exception);
}

// The file information block as read; the diagnostics after LoadFromFile.
TEST_F(DocStreams, FibAndDiagnostics) {
  // Two letters, a mark, two letters, a mark: 8-bit and 16-bit.
  for (bool compressed : {true, false}) {
    const fs::path file = dir / (compressed ? "c.doc" : "w.doc");
    doctest::Doc d = doctest::Simple(u"ab\rcd\r", compressed);
    d.fonts = {u"Arial", u"Times New Roman"};
    Spit(file, doctest::Build(d));
    TZEQLogDocEditor doc(aldtMain, nullptr, nullptr);
    TZEQReadDOC reader(doc);
    EXPECT_THROW(reader.DEBUG_SaveRawTextToFile(dir / "raw.txt"), zeq::Exception);  // nothing loaded
    reader.LoadFromFile(file);
    const TZEQDocFIB& fib = reader.FIB();
    EXPECT_EQ(fib.FibBase.wIdent, 0xA5EC);
    EXPECT_EQ(fib.FibBase.nFib, 0x00C1);
    EXPECT_EQ(fib.FibBase.wFlags1, 0x0200);
    EXPECT_EQ(fib.csw, 14);
    EXPECT_EQ(fib.cslw, 22);
    EXPECT_EQ(fib.cbRgFcLcb, 93);
    EXPECT_EQ(fib.FibRgLw.ccpText, 6u);
    EXPECT_NE(fib.FibRgFcLcb.lcbClx, 0u);
    EXPECT_NE(fib.FibRgFcLcb.lcbSttbfffn, 0u);
    ASSERT_EQ(reader.Fonts().Count(), 2u);
    EXPECT_EQ(reader.Fonts().GetItems(1).Name(), u"Times New Roman");

    reader.DEBUG_SaveRawTextToFile(dir / "raw.txt");
    EXPECT_EQ(Slurp(dir / "raw.txt"), std::string("a\0b\0\r\0c\0d\0\r\0", 12));
    TZEQDocParas paras;
    reader.DEBUG_DocParas(paras);
    ASSERT_EQ(paras.Count(), 2u);
    const uint32_t w = compressed ? 1 : 2;
    EXPECT_EQ(paras[0].Offs(), 1024u);
    EXPECT_EQ(paras[1].Offs(), 1024u + 3 * w);
    EXPECT_EQ(paras[0].Text(), u"ab\r");
    EXPECT_EQ(paras[1].Text(), u"cd\r");
    EXPECT_FALSE(paras[0].Splitted());
    EXPECT_TRUE(paras[1].Splitted());
    EXPECT_EQ(paras[1].Compressed(), compressed);
    EXPECT_EQ(paras.Find(1024 + 3 * w), &paras[1]);
    EXPECT_EQ(paras.Find(1024 + 6 * w), nullptr);
    EXPECT_EQ(paras.FindCharRun(1024 + 3 * w, 0), &paras[1].CharRuns()[0]);
    EXPECT_EQ(paras.Text(), u"ab\rcd\r");
    paras.Dump(dir / "dump.txt");
    const std::string c = compressed ? "C" : "";
    auto num = [](uint32_t v) {
      std::string s = std::to_string(v);
      return std::string(8 - s.size(), '0') + s;
    };
    std::string want = num(1024) + " - " + num(1024 + 3 * w) + (compressed ? " [C]" : "") + "\n" + "  " + num(1024) +
                       " - " + num(1024 + 3 * w) + (compressed ? " [C]" : "") + "\n" + num(1024 + 3 * w) + " - " +
                       num(1024 + 6 * w) + " [S" + c + "]\n" + "  " + num(1024 + 3 * w) + " - " + num(1024 + 6 * w) +
                       (compressed ? " [C]" : "") + "\n";
    EXPECT_EQ(Slurp(dir / "dump.txt"), want);
  }
  // Through a stream the caller holds, the file is not kept: no diagnostics.
  TZEQLogDocEditor doc(aldtMain, nullptr, nullptr);
  TZEQReadDOC reader(doc);
  reader.LoadFromBytes(doctest::Build(doctest::Simple(u"x\r")));
  EXPECT_THROW(reader.DEBUG_SaveRawTextToFile(dir / "raw.txt"), zeq::Exception);
  EXPECT_THROW(reader.LoadFromFile(""), zeq::Exception);
}

}  // namespace
