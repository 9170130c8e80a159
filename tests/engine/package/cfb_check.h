// Second opinions on a compound file written by the engine: Debian's
// python3-olefile (tests/engine/package/olefile_check.py) reads its streams
// back, `file` names its kind, and the directory is checked to be a valid
// red-black tree of each storage's children.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/zequnicode.gen.h"
#include "package/zeqcompoundfile.h"
#include "second_reader.h"

namespace cfbcheck {

inline std::string Slurp(const std::filesystem::path& AFile) {
  std::ifstream in(AFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tool's output, with its exit status after it when that is not 0.
inline std::string Run(const std::string& ACommand) {
  const pkgtest::ToolRun r = pkgtest::RunTool(ACommand);
  return r.Status == 0 ? r.Output : r.Output + "[exit " + std::to_string(r.Status) + "]";
}

// The interpreter that has olefile (Debian's own first), empty when none has.
inline std::string OlePython() {
  for (const char* py : {"/usr/bin/python3", "python3"})
    if (std::system((std::string(py) + " -c 'import olefile' >/dev/null 2>&1").c_str()) == 0) return py;
  return "";
}

// Lines for olefile_check.py; Check runs it over them all at once.
class TOleManifest {
 public:
  // AName tells apart the manifests of one folder.
  explicit TOleManifest(std::filesystem::path ADir, std::string AName = "ole")
      : FDir(std::move(ADir)), FName(std::move(AName)) {}
  void Add(const std::filesystem::path& AFile, const std::string& AStream, const std::string& ABytes) {
    const std::filesystem::path expected = FDir / (FName + "_expected" + std::to_string(FLines.size()));
    std::ofstream(expected, std::ios::binary).write(ABytes.data(), std::streamsize(ABytes.size()));
    FLines.push_back(AFile.string() + "\t" + AStream + "\t" + expected.string());
  }
  void Count(const std::filesystem::path& AFile, size_t AStreams) {
    FLines.push_back(AFile.string() + "\t*\t" + std::to_string(AStreams));
  }
  // Empty when olefile reads every stream as expected.
  std::string Check() const {
    const std::string py = OlePython();
    if (py.empty()) return "python3-olefile is not installed (scripts/install-deps.sh installs it)";
    const std::filesystem::path manifest = FDir / (FName + "_manifest.txt");
    std::ofstream out(manifest);
    for (const std::string& l : FLines) out << l << "\n";
    out.close();
    const std::filesystem::path script =
        std::filesystem::path(ZEQ_TEST_DATA).parent_path() / "engine" / "package" / "olefile_check.py";
    return Run(py + " " + script.string() + " " + manifest.string());
  }

 private:
  std::filesystem::path FDir;
  std::string FName;
  std::vector<std::string> FLines;
};

// What `file` says the file is.
inline std::string FileKind(const std::filesystem::path& AFile) { return Run("file -b '" + AFile.string() + "'"); }
// Whether that names a compound document: "Composite Document File V2
// Document", or "CDFV2 Microsoft Word" for one holding WordDocument.
inline bool IsCompoundKind(const std::string& AKind) {
  return AKind.rfind("Composite Document File V2", 0) == 0 || AKind.rfind("CDFV2", 0) == 0;
}

// Every storage's children form a binary search tree in the format's name
// order, no red entry has a red child and every path down has as many
// black entries; empty when so, else what is wrong.
inline std::string TreeFault(const TZEQCompoundFile& AFile) {
  const auto& e = AFile.Entries();
  // Shorter first, then code unit by code unit, each upper-cased by the
  // simple mapping (a surrogate as it is).
  auto upper = [](char16_t U) { return zeq::IsSurrogate(U) ? U : char16_t(zeq::SimpleUpper(U)); };
  auto less = [&](const std::u16string& A, const std::u16string& B) {
    if (A.size() != B.size()) return A.size() < B.size();
    for (size_t i = 0; i < A.size(); ++i) {
      const char16_t a = upper(A[i]), b = upper(B[i]);
      if (a != b) return a < b;
    }
    return false;
  };
  std::string fault;
  // The black height below AAt, -1 when broken.
  auto check = [&](auto&& self, uint32_t AAt, bool AParentRed, const std::u16string* ALo,
                   const std::u16string* AHi) -> int {
    if (AAt == TZEQCompoundFile::NoEntry) return 1;
    const auto& x = e[AAt];
    const bool red = x.Colour == 0;
    if (red && AParentRed) fault = "red entry under a red one";
    if ((ALo && !less(*ALo, x.Name)) || (AHi && !less(x.Name, *AHi))) fault = "names out of order";
    const int l = self(self, x.Left, red, ALo, &x.Name), r = self(self, x.Right, red, &x.Name, AHi);
    if (l != r) fault = "black heights differ";
    return l + (red ? 0 : 1);
  };
  for (uint32_t i = 0; i < e.size(); ++i)
    if (e[i].Type == 1 || e[i].Type == 5) check(check, e[i].Child, false, nullptr, nullptr);
  return fault;
}

}  // namespace cfbcheck
