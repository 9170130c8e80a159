// Encrypts a start-up configuration into the hexadecimal body the program fetches.
//
//   mkconfig --key-file FILE [--codepage CP] [INPUT]   JSON (UTF-8) from INPUT or stdin
//                                                     -> hex body on stdout (no line end)
//   mkconfig --version                                the program's file version
//
// The key is the first line of FILE, so it never shows in a process list; it is not
// printed. The JSON is converted to the ANSI code page the program reads it in
// (default CP936).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "text/ansicodec.h"
#include "text/des.h"
#include "text/mpclass.h"
#include "text/txtencoding.h"

namespace {

int Usage() {
  std::cerr << "usage: mkconfig --key-file FILE [--codepage CP] [INPUT]\n"
               "       mkconfig --version\n";
  return 2;
}

bool ReadAll(std::istream& in, std::string& out) {
  std::ostringstream buf;
  buf << in.rdbuf();
  out = buf.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::string keyFile, codePage = "CP936", input;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--version") {
      std::cout << txt::EncodeUtf8(txt::GetFileVersionStr()) << '\n';
      return 0;
    } else if (arg == "--key-file" && i + 1 < argc) {
      keyFile = argv[++i];
    } else if (arg == "--codepage" && i + 1 < argc) {
      codePage = argv[++i];
    } else if (input.empty() && !arg.empty() && arg[0] != '-') {
      input = arg;
    } else {
      return Usage();
    }
  }
  if (keyFile.empty()) return Usage();

  std::ifstream keyIn(keyFile, std::ios::binary);
  std::string key;
  if (!keyIn || !std::getline(keyIn, key)) {
    std::cerr << "mkconfig: cannot read the key file " << keyFile << '\n';
    return 1;
  }
  if (!key.empty() && key.back() == '\r') key.pop_back();
  if (key.empty()) {
    std::cerr << "mkconfig: the key file " << keyFile << " holds no key\n";
    return 1;
  }

  std::string json;
  if (input.empty()) {
    ReadAll(std::cin, json);
  } else {
    std::ifstream in(input, std::ios::binary);
    if (!in || !ReadAll(in, json)) {
      std::cerr << "mkconfig: cannot read " << input << '\n';
      return 1;
    }
  }
  std::u16string text;
  if (!txt::DecodeUtf8Strict(json, text)) {
    std::cerr << "mkconfig: the configuration is not valid UTF-8\n";
    return 1;
  }
  if (text.find(u'\0') != std::u16string::npos) {
    std::cerr << "mkconfig: the configuration holds a zero character, which ends it early\n";
    return 1;
  }
  try {
    txt::SetAnsiCodePage(codePage);
    // The body is the hex text alone: no line end.
    std::cout << txt::DesEncryptHex(txt::Utf16ToAnsi(text), key);
  } catch (const txt::TxtError& e) {
    std::cerr << "mkconfig: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
