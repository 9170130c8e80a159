// Other readers of the archives the package tests write: Python's zipfile
// and `unzip -t`, run on a file in a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace pkgtest {

struct ToolRun {
  int Status = -1;  // the exit status; -1 when the tool could not be run
  std::string Output;
};

// Runs a shell command, its standard output and error together.
inline ToolRun RunTool(const std::string& ACommand) {
  ToolRun r;
  std::FILE* p = popen((ACommand + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.Output.append(buf, n);
  const int status = pclose(p);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline bool HaveTool(const std::string& AName) { return RunTool("command -v " + AName).Status == 0; }

// The archive bytes as a file of its own, removed with the object.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& ABytes, const std::string& AName = "written.zip") {
    char dir[] = "/tmp/zeqzipXXXXXX";
    FDir = mkdtemp(dir) ? dir : "";
    FPath = FDir / AName;
    std::ofstream(FPath, std::ios::binary).write(ABytes.data(), std::streamsize(ABytes.size()));
  }
  ~ArchiveFile() {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  const std::filesystem::path& Path() const { return FPath; }
  const std::filesystem::path& Dir() const { return FDir; }

 private:
  std::filesystem::path FDir;
  std::filesystem::path FPath;
};

// Python's zipfile reads the archive: every entry's CRC checked (testzip),
// then one line per entry: its name, its size and its bytes in hex.
inline ToolRun PythonZipListing(const ArchiveFile& AFile) {
  return RunTool("python3 -c '"
                 "import sys, zipfile\n"
                 "sys.stdout.reconfigure(encoding=\"utf-8\")\n"
                 "z = zipfile.ZipFile(sys.argv[1])\n"
                 "bad = z.testzip()\n"
                 "if bad: sys.exit(\"bad entry \" + bad)\n"
                 "for i in z.infolist(): print(i.filename, i.file_size, z.read(i).hex())\n"
                 "' " +
                 AFile.Path().string());
}

}  // namespace pkgtest
