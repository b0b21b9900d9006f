#pragma once
// What the tests of the path passes share: a private work folder with the
// settings at their factory values, path files written and read as record
// lists, and Debian's Python with shapely as an outside judge.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "platform/backend.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"

namespace path_test {

using core::TPathRecord;
using core::TPathRecord2D;
using Records = std::vector<TPathRecord>;
using Records2D = std::vector<TPathRecord2D>;

class PathPassTest : public test_support::WorkFolderTest {
 protected:
  PathPassTest() : WorkFolderTest("passes") {}


  void SetUp() override {
    // No message box is expected; one would end the run with its exit code.
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 100000\n"));
    core::WorkFolder = folder;
    core::ResetCheckedFilesState();
    core::ResetParamStoreState();
    core::ResetParamsToDefaults();
    core::IoErrorCode = 0;
    core::FileErrorState = 0;
  }
  void TearDown() override {
    core::ResetRecordChannelsState();
    core::ResetParamStoreState();
    core::ResetCheckedFilesState();
    core::WorkFolder.clear();
  }

  std::string Path(const std::string& name) const { return folder + name; }

  template <typename R>
  void WriteAs(const std::string& name, const std::vector<R>& records) const {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(R)));
  }
  void Write(const std::string& name, const Records& records) const { WriteAs(name, records); }
  void Write2D(const std::string& name, const Records2D& records) const { WriteAs(name, records); }

  template <typename R>
  std::vector<R> ReadAs(const std::string& name) const {
    const std::string bytes = test_support::ReadFile(Path(name));
    std::vector<R> records(bytes.size() / sizeof(R));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(R));
    return records;
  }
  Records Read(const std::string& name) const { return ReadAs<TPathRecord>(name); }
  Records2D Read2D(const std::string& name) const { return ReadAs<TPathRecord2D>(name); }
  std::string Bytes(const std::string& name) const { return test_support::ReadFile(Path(name)); }

  // Runs the script with /usr/bin/python3 in the work folder and returns
  // what it printed; the exit status must be 0.
  std::string Python(const std::string& script) const {
    const std::string file = Path("judge.py");
    std::ofstream(file) << script;
    const std::string command = "cd '" + folder + "' && /usr/bin/python3 judge.py 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n = 0;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
      EXPECT_EQ(pclose(pipe), 0) << output;
    }
    return output;
  }
};

inline TPathRecord P(uint8_t kind, float x, float y, float z = 0.0f) { return TPathRecord{kind, x, y, z}; }
inline TPathRecord2D P2(uint8_t kind, float x, float y) { return TPathRecord2D{kind, x, y}; }

inline std::vector<uint8_t> Kinds(const Records& records) {
  std::vector<uint8_t> kinds;
  for (const TPathRecord& r : records) kinds.push_back(r.kind);
  return kinds;
}

}  // namespace path_test
