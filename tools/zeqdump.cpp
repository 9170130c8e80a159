// Prints the plain text of Word documents as UTF-8, one document after another.
// A load that fails prints the file, the fixed message and what failed to
// stderr; with --reports, what each load reported and left out follows. Files
// are opened by their bytes. A name, a message and a report are shown with
// U+FFFD for bytes that are not UTF-8 and for control characters, so none of
// them sends escape sequences to the terminal or splits its line.
//
// zeqdump --resave OUT IN writes the package IN again as OUT: every part with
// element classes (by its content type: main document, headers, footers,
// notes, comments, styles, numbering) read as a tree and saved from it (the
// body's block items one at a time, WriteDocxAgain), every other part a
// relationship reaches copied as it is, all through the OPC writer, straight
// into a new file that replaces OUT only when whole; a part that does not
// read or whose XML is not well-formed ends it with OUT untouched, an OUT
// the process may not write is refused, and so is a .doc given as IN.
//
// Memory that runs out reads as the other errors do: "Out of memory: " and
// the part of the input being read, or "plain text" for the text's walk.
// The heap is left as the C library sets it up, so a run's peak is its
// load's and a limited address space (ulimit -v) goes to the load.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "model/zeqlogparas.h"
#include "base/zeqcore.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqreaddocx.h"
#include "import/zeqwordmill.h"
#include "package/zeqcompoundfile.h"

namespace {

// Text as shown: bytes that are not UTF-8 (a GBK name) and control
// characters (C0, DEL, C1) are U+FFFD.
std::string Shown(std::u16string AText) {
  for (char16_t& c : AText)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = u'\uFFFD';
  return zeq::ToUtf8(AText);
}
std::string Shown(std::string_view ABytes) { return Shown(zeq::FromUtf8(ABytes)); }

void PrintReports(const char* AFile, const TZEQErrorManager& AErrors) {
  for (const TZEQErrorEntry& e : AErrors.Text())
    std::fprintf(stderr, "%s: report: %s\n", Shown(AFile).c_str(), Shown(e.FText).c_str());
}

// ---- --resave ----------------------------------------------------------------------

// The new package goes to a file beside OUT, put in its place only once
// whole (TZEQReplacingFile): a save that fails leaves OUT as it was and
// nothing beside it. IN is read to the end before that, so OUT may be IN.
int Resave(const char* AOut, const char* AIn) {
  // Past a file-size limit a write fails (and the new file goes) rather
  // than the signal ending the process with the new file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  TZEQFileStream in(AIn);
  TZEQReplacingFile out(AOut);
  WriteDocxAgain(in, out);
  out.Commit();
  return 0;
}

// The last document's model is left to the end of the process: freeing it
// item by item would cost more than writing its text.
TWordmill* gMill = nullptr;

// A compound file holding a Word 97-2003 document, which a resave does not take.
bool IsWordBinary(const char* AFile) {
  try {
    TZEQFileStream in(AFile);
    char head[8] = {};
    if (in.Read(head, sizeof(head)) != sizeof(head) || !TZEQCompoundFile::IsCompoundFile(std::string_view(head, 8)))
      return false;
    in.Seek(0);
    return TZEQCompoundFile(in).HasStream(u"WordDocument");
  } catch (const std::exception&) {
    return false;  // the resave says what is wrong with it
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--resave") == 0) {
    if (argc != 4) {
      std::fprintf(stderr, "usage: zeqdump --resave OUT IN\n");
      return 2;
    }
    try {
      if (IsWordBinary(argv[3])) {
        std::fprintf(stderr, "%s: File is a Word 97-2003 document: a resave takes a .docx package\n",
                     Shown(argv[3]).c_str());
        return 1;
      }
      return Resave(argv[2], argv[3]);
    } catch (const std::bad_alloc&) {
      // Before any part of IN was read (WriteDocxAgain names the part it reads).
      std::fprintf(stderr, "%s: Out of memory: %s\n", Shown(argv[3]).c_str(), TZEQReadDOCX::kWhole);
      return 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", Shown(argv[3]).c_str(), zeq::ErrorText(e).c_str());
      return 1;
    }
  }
  bool reports = false;
  int first = 1;
  if (first < argc && std::strcmp(argv[first], "--reports") == 0) {
    reports = true;
    ++first;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: zeqdump [--reports] FILE...\n       zeqdump --resave OUT IN\n");
    return 2;
  }
  int status = 0;
  for (int i = first; i < argc; ++i) {
    try {
      if (!gMill) gMill = new TWordmill;
      gMill->LoadFromFile(argv[i]);
      // Written piece by piece: the whole text is never held as UTF-8.
      std::string bytes;
      gMill->Editor().Paras()->WritePlainText([&bytes](std::u16string_view APiece) {
        if (bytes.size() < 3 * APiece.size()) bytes.resize(3 * APiece.size());
        std::fwrite(bytes.data(), 1, zeq::EncodeUtf8Into(APiece, bytes.data()), stdout);
      });
      std::fputs("\n", stdout);
    } catch (const std::bad_alloc&) {
      // Only the reader's own making is outside a load, which names its part.
      std::fprintf(stderr, "%s: Out of memory: document\n", Shown(argv[i]).c_str());
      status = 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", Shown(argv[i]).c_str(), Shown(zeq::ErrorText(e)).c_str());
      status = 1;
    }
    try {
      if (reports && gMill) PrintReports(argv[i], gMill->Errors());
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s: Out of memory: reports\n", Shown(argv[i]).c_str());
      status = 1;
    }
  }
  std::fflush(stdout);
  return status;
}
