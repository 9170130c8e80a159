// A test's own folder under the system's temporary folder, named after the
// test and the process, made empty before it and removed after it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

class TTestFolder : public ::testing::Test {
 protected:
  explicit TTestFolder(std::string APrefix) : FPrefix(std::move(APrefix)) {}
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          (FPrefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;

 private:
  std::string FPrefix;
};
