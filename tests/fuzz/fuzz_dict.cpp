// dict.txt reader: arbitrary bytes as the file, read into a replacement list.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/dictfile.h"
#include "text/txtencoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_dict_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  txt::TRepList list;
  try {
    if (!txt::LoadRepList(path, list)) std::abort();  // the file exists
  } catch (const txt::TxtError&) {
    return 0;
  }
  // Every pair came from one line with exactly one comma and no line end.
  for (const txt::TRepPair& p : list) {
    if (p.find.find_first_of(u"\r\n,") != std::u16string::npos) std::abort();
    if (p.repl.find_first_of(u"\r\n,") != std::u16string::npos) std::abort();
  }
  return 0;
}
