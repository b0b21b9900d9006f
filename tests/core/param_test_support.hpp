/*
 * Gives each settings test a fixture that points the work and program folders at fixed locations
 * and resets the parameter store, checked-file and work-area state and the parameter hooks, both
 * before the test and after it. Each test starts with an empty journal and a headless host whose
 * script answers up to fifty message boxes and then waits. The free functions read back what the
 * store holds: one block by its number, the whole image, a fixed-size field copied from a byte
 * offset, or a length-prefixed string.
 */
#pragma once
// A work folder of its own for each settings test, the headless host that
// answers message boxes, and readers of files and blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"

namespace param_test {

namespace fs = std::filesystem;

inline constexpr char kFixedWorkFolder[] = "/tmp/holvane-settings-test/";

class SettingsTest : public test_support::WorkFolderTest {
 protected:
  SettingsTest() : WorkFolderTest("par") {}

  void SetUp() override {
    core::WorkFolder = folder;
    core::ProgramFolder = "/opt/holvane/";
    core::ResetParamStoreState();
    core::ResetCheckedFilesState();
    core::ResetWorkAreaState();
    core::ParamHooks = {};
    // The journal starts empty, so Journal() returns only what the test itself caused to be
    // written.
    std::ofstream(Path("MENUREC.TXT"));  // the journal
    std::string answers;
    for (int i = 0; i < 50; ++i) answers += "answer ok\n";
    // After the fifty answers the host only waits, so a test that raises more warnings than that
    // stalls instead of going on.
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, answers + "wait 100000\n"));
  }
  void TearDown() override {
    core::ResetParamStoreState();
    core::ResetCheckedFilesState();
    core::ResetWorkAreaState();
    core::ParamHooks = {};
    core::WorkFolder.clear();
    core::ProgramFolder.clear();
  }
  bool Exists(const std::string& name) const { return fs::exists(Path(name)); }
  std::vector<uint8_t> FileBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      std::streamsize(bytes.size()));
  }
  std::string Journal() const {
    const auto b = FileBytes("MENUREC.TXT");
    return std::string(b.begin(), b.end());
  }
  static size_t Warnings() { return test_support::MessageBoxesShown(); }
};

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  // The multiplier makes neighbouring bytes differ and the seed shifts the whole pattern; with
  // seed 2, bytes 0..2 are 2, 133 and 8 (264 mod 256).
  for (size_t i = 0; i < size; ++i) v[i] = uint8_t(i * 131 + seed);
  return v;
}

inline std::vector<uint8_t> Block(int b) {
  // The buffer is sized from the block size the store reports, and exactly that many bytes are
  // asked of ReadParamBlock.
  std::vector<uint8_t> buf(size_t(core::ParamBlockSize(b)));
  core::ReadParamBlock(b, buf.data(), int(buf.size()));
  return buf;
}

inline std::vector<uint8_t> Image() { return {core::ParamImage->begin(), core::ParamImage->end()}; }

template <typename T>
T Field(const std::vector<uint8_t>& block, size_t at) {
  T v{};
  // Copying through memcpy reads a value at any offset regardless of alignment; the caller must
  // keep at + sizeof(T) inside the block.
  std::memcpy(&v, block.data() + at, sizeof v);
  return v;
}

// A string[n] of a block: its length byte and text.
inline std::string StringField(const std::vector<uint8_t>& block, size_t at) {
  // The length byte is taken as it stands, so at + 1 + block[at] must lie inside the block.
  return std::string(reinterpret_cast<const char*>(block.data() + at + 1), block[at]);
}

}  // namespace param_test
