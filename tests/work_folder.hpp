#pragma once
// The base of every fixture that works in a folder: each test gets a short
// fresh folder of its own under the temporary folder, a HOME beside it (the
// outside judges, rs274 among them, write their own files into HOME), and
// the module state the fixture names put back before and after. Whatever
// the test does (a file dialog changes into the folder it shows), the
// current folder is put back and both folders removed afterwards, so that
// the tests hold in any order, as one process, from any temp folder.
//
// The work is done in the constructor and destructor, around the derived
// fixture's SetUp and TearDown, so that no fixture can forget it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "test_support.hpp"

namespace test_support {

class WorkFolderTest : public ::testing::Test {
 protected:
  // prefix: a few letters that say whose folder it is; resetModules (may be
  // null) puts back the module state the fixture's code keeps.
  explicit WorkFolderTest(const std::string& prefix = "hv", void (*resetModules)() = nullptr)
      : keptFolder_(StartFolder()),
        root_(MakeTempFolder(prefix)),
        folder(MakeFolder(root_ + "w/")),
        home_("HOME", MakeFolder(root_ + "h/")),
        reset_(resetModules) {
    if (reset_ != nullptr) reset_();
  }

  ~WorkFolderTest() override {
    std::error_code ec;
    std::filesystem::current_path(keptFolder_, ec);
    if (reset_ != nullptr) reset_();
    // A failed test's folders are kept for a look.
    if (HasFailure()) std::printf("work folder kept: %s\n", folder.c_str());
    else std::filesystem::remove_all(root_, ec);
  }

  WorkFolderTest(const WorkFolderTest&) = delete;
  WorkFolderTest& operator=(const WorkFolderTest&) = delete;

  std::string Path(const std::string& name) const { return folder + name; }

  // Empties the work folder, for a test that starts its fixture afresh case
  // by case.
  void ClearFolder() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);
  }

 private:
  // The folder the binary started in, kept across tests: after a test that
  // left the current folder removed there is no current folder to keep.
  static std::filesystem::path StartFolder() {
    static const std::filesystem::path start = std::filesystem::current_path();
    return start;
  }
  static std::string MakeFolder(const std::string& path) {
    std::filesystem::create_directory(path);
    return path;
  }

  std::filesystem::path keptFolder_;
  std::string root_;

 protected:
  const std::string folder;  // with its trailing slash

 private:
  ScopedEnv home_;
  void (*reset_)();
};

}  // namespace test_support
