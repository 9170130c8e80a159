// Prints the plain text of Word documents as UTF-8, one document after another.
#include <cstdio>
#include <exception>
#include <string>

#include "import/zeqwordmill.h"
#include "base/zeqcore.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zeqdump FILE...\n");
    return 2;
  }
  int status = 0;
  TWordmill mill;
  for (int i = 1; i < argc; ++i) {
    try {
      mill.LoadFromFile(argv[i]);
      const std::string text = zeq::ToUtf8(mill.Editor().PlainText());
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fputs("\n", stdout);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
      status = 1;
    }
  }
  return status;
}
