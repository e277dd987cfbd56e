// A folder of the running test's own under the system's temporary folder: named by a prefix, the
// process and the test, so tests run in parallel never share one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_support {

/// The running test's folder, emptied of what an earlier run left; made when `create` is set.
inline std::filesystem::path FreshTestFolder(const std::string& prefix, bool create = true) {
  namespace fs = std::filesystem;
  fs::path dir =
      fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  if (create) fs::create_directories(dir);
  return dir;
}

}  // namespace test_support
