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
// read or whose XML is not well-formed ends it with OUT untouched, and an OUT
// the process may not write is refused.
#include <malloc.h>
#include <unistd.h>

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

}  // namespace

namespace {

// A load touches most of its memory once, fresh from the system, and every
// first touch of a page traps. The heap is grown in large steps advised for
// transparent huge pages, so one trap maps 2 MiB; large buffers come from
// the heap as well and are reused when freed. Without such pages, or with
// the heap elsewhere, the advice does nothing.
void AdviseHeap() {
  constexpr size_t kStep = size_t(64) << 20;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, int(2 * kStep));
  mallopt(M_TOP_PAD, int(kStep));
  const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
  void* volatile probe = std::malloc(256 << 10);  // grows the heap by the step
  std::free(probe);
  const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
  if (before == uintptr_t(-1) || after <= before) return;
  zeq::AdviseHugePages(reinterpret_cast<void*>(before), after - before);
}

// The last document's model is left to the end of the process: freeing it
// item by item would cost more than writing its text.
TWordmill* gMill = nullptr;
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--resave") == 0) {
    if (argc != 4) {
      std::fprintf(stderr, "usage: zeqdump --resave OUT IN\n");
      return 2;
    }
    try {
      return Resave(argv[2], argv[3]);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s: Out of memory: %s\n", Shown(argv[3]).c_str(), Shown(argv[2]).c_str());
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
  AdviseHeap();
  int status = 0;
  gMill = new TWordmill;
  TWordmill& mill = *gMill;
  for (int i = first; i < argc; ++i) {
    try {
      mill.LoadFromFile(argv[i]);
      // Written piece by piece: the whole text is never held as UTF-8.
      std::string bytes;
      mill.Editor().Paras()->WritePlainText([&bytes](std::u16string_view APiece) {
        if (bytes.size() < 3 * APiece.size()) bytes.resize(3 * APiece.size());
        std::fwrite(bytes.data(), 1, zeq::EncodeUtf8Into(APiece, bytes.data()), stdout);
      });
      std::fputs("\n", stdout);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", Shown(argv[i]).c_str(), Shown(zeq::ErrorText(e)).c_str());
      status = 1;
    }
    if (reports) PrintReports(argv[i], mill.Errors());
  }
  std::fflush(stdout);
  return status;
}
