// Prints the plain text of Word documents as UTF-8, one document after another.
#include <cstdio>
#include <exception>
#include <string>

#include "import/zeqwordmill.h"
#include "model/zeqlogparas.h"
#include "base/zeqcore.h"

namespace {
// The last document's model is left to the end of the process: freeing it
// item by item would cost more than writing its text.
TWordmill* gMill = nullptr;
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zeqdump FILE...\n");
    return 2;
  }
  int status = 0;
  gMill = new TWordmill;
  TWordmill& mill = *gMill;
  for (int i = 1; i < argc; ++i) {
    try {
      mill.LoadFromFile(argv[i]);
      // Written piece by piece: the whole text is never held as UTF-8.
      std::string bytes;
      mill.Editor().Paras()->WritePlainText([&bytes](std::u16string_view APiece) {
        bytes.clear();
        zeq::AppendUtf8(bytes, APiece);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
      });
      std::fputs("\n", stdout);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
      status = 1;
    }
  }
  std::fflush(stdout);
  return status;
}
