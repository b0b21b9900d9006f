/*
 * Checks the LDP project writer byte by byte. Each test builds a path from tool objects, writes it
 * with exchange::WriteLdpFile and reads fixed offsets of the result with At. The layout the tests
 * rely on is a 58-byte header, 13 bytes per geometry record, a 32-byte block, 128 bytes per object
 * entry and an int16 index with one value more than there are entries. The fixture collects
 * message-box texts in a function-local static vector and checks after each write that the source
 * path file is left byte-identical. Further tests cover the object limit, a refused replacement
 * and a failed write.
 */
#include "exchange/ldp_export.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/tool_record.hpp"
#include "drawing/lg1_objects.hpp"
#include "exchange_fixture.hpp"
#include "ui/work_report.hpp"

namespace exchange_test {
namespace {

// Reads a T from the byte offset with memcpy, which needs no alignment; an offset past the end
// fails the expectation and returns a zero T.
template <typename T>
T At(const std::string& bytes, size_t offset) {
  T v{};
  EXPECT_LE(offset + sizeof v, bytes.size());
  if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// One tool object: its header, the geometry and its end.
Records ToolObject(int16_t number, const std::string& name, const Records& geometry, bool withTool = true) {
  core::TToolRecord tool{};
  core::InitToolRecord(tool, 3);
  tool.Name.Set(name);
  tool.ToolNumber = number;
  // FeedZ 0.25 shows up in the object entry as the int16 250 at offset 124.
  tool.FeedZ = 0.25f;
  drawing::TObjectHeader h{};
  drawing::BuildObjectHeader(1, tool, h, 0);
  Records out;
  // Copies every header record but the last, dropping kind-157 records when withTool is false; the
  // last header record is appended after the geometry as the object's end.
  for (size_t i = 0; i + 1 < h.size(); ++i)
    if (withTool || h[i].kind != 157) out.push_back(h[i]);
  out.insert(out.end(), geometry.begin(), geometry.end());
  out.push_back(h.back());
  return out;
}

class LdpExport : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // The observer lambda captures nothing, so it reaches the function-local static vector; SetUp
    // clears that vector because it outlives each test.
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Boxes().push_back(text); };
    Boxes().clear();
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  // The LDP bytes of the path; the path file must come out byte-identical.
  std::string Write(const Records& path, exchange::TLdpResult expected = exchange::TLdpResult::Written,
                    const std::string& name = "project.ldp") {
    WritePath(Path("path.tmp"), path);
    const std::string before = test_support::ReadFile(Path("path.tmp"));
    // Removing the target first means a refused write returns an empty string.
    fs::remove(Path(name));
    Start("answer ok\nanswer ok\n");
    EXPECT_EQ(exchange::WriteLdpFile(Path("path.tmp"), Path(name)), expected);
    // The writer must leave its input path file untouched.
    EXPECT_EQ(test_support::ReadFile(Path("path.tmp")), before);
    return fs::exists(Path(name)) ? test_support::ReadFile(Path(name)) : std::string();
  }
};

TEST_F(LdpExport, OneObjectByteForByte) {
  const std::string b = Write(ToolObject(5, "ABC", {{11, 0, 0, 0}, {10, 3, 4, 0}}));
  constexpr size_t P = 2, N = 1, E = 1;
  // 58 header bytes + 13 x 2 records + 32 + 128 x 1 entry + 2 x 2 index bytes = 248.
  ASSERT_EQ(b.size(), 58 + 13 * P + 32 + 128 * N + 2 * (E + 1));
  EXPECT_EQ(uint8_t(b[0]), 21);
  // Byte 0 gives the length 21 of the text that follows, and zero bytes fill the space up to
  // offset 32.
  EXPECT_EQ(b.substr(1, 21), "LDRIVER-Projekt-Datei");
  EXPECT_EQ(b.substr(22, 10), std::string(10, '\0'));
  for (const size_t at : {32, 34}) EXPECT_EQ(At<int16_t>(b, at), 1) << at;
  for (const size_t at : {36, 38}) EXPECT_EQ(At<int16_t>(b, at), int16_t(N)) << at;
  EXPECT_EQ(uint8_t(b[40]), 11);
  // The name field is 13 bytes: "project.ldp" is 11 long and padded with two spaces.
  EXPECT_EQ(b.substr(41, 13), "project.ldp  ");
  EXPECT_EQ(At<int32_t>(b, 54), int32_t(P));
  EXPECT_EQ(uint8_t(b[58]), 11);
  // Records start at 58, 13 bytes each: the second record's kind is at 71 and its x float right
  // after it.
  EXPECT_EQ(uint8_t(b[71]), 10);
  EXPECT_FLOAT_EQ(At<float>(b, 71 + 1), 3.0f);
  // prog is the 32-byte block that follows the records.
  const size_t prog = 58 + 13 * P;
  EXPECT_EQ(b.substr(prog, 13), std::string(13, '\0'));
  EXPECT_EQ(uint8_t(b[prog + 13]), 4);
  EXPECT_EQ(b.substr(prog + 14, 4), "TRUV");
  // e is the first 128-byte object entry; offsets 48 and 52 hold its first record index 0 and its
  // end 2.
  const size_t e = prog + 32;
  EXPECT_EQ(At<int16_t>(b, e + 42), 5);
  EXPECT_EQ(At<int32_t>(b, e + 48), 0);
  EXPECT_EQ(At<int32_t>(b, e + 52), 2);
  EXPECT_EQ(uint8_t(b[e + 72]), 4);  // "ABC" and a code 0
  EXPECT_EQ(b.substr(e + 73, 4), std::string("ABC\0", 4));
  EXPECT_FLOAT_EQ(At<float>(b, e + 94), 5.0f);  // (0, 0) -> (3, 4); the move adds nothing
  EXPECT_EQ(At<int16_t>(b, e + 124), 250);
  EXPECT_FLOAT_EQ(At<float>(b, e + 56), At<float>(b, e + 107));  // the box twice
  const size_t index = e + 128 * N;
  // The index holds E + 1 int16 values, here 0 and 1.
  EXPECT_EQ(At<int16_t>(b, index), 0);
  EXPECT_EQ(At<int16_t>(b, index + 2), 1);
}

TEST_F(LdpExport, ThreeObjectsAndTheirRanges) {
  Records path;
  for (int k = 0; k < 3; ++k) {
    const Records o = ToolObject(int16_t(k + 1), "T", {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 1, 1, 0}});
    path.insert(path.end(), o.begin(), o.end());
  }
  const std::string b = Write(path);
  constexpr size_t P = 9, N = 3;
  // Nine records: entries start at 58 + 117 + 32 = 207 and the index at 207 + 384 = 591.
  const size_t entries = 58 + 13 * P + 32, index = entries + 128 * N;
  ASSERT_EQ(b.size(), index + 2 * 4);
  for (int16_t k = 0; k < 4; ++k) EXPECT_EQ(At<int16_t>(b, index + 2 * size_t(k)), k);
  // Each entry starts where the previous one ends, so the third starts at record 6.
  EXPECT_EQ(At<int32_t>(b, entries + 128 + 48), At<int32_t>(b, entries + 52));  // the second begins after the first
  EXPECT_EQ(At<int32_t>(b, entries + 2 * 128 + 48), 6);
}

TEST_F(LdpExport, ObjectWithoutToolKeepsTheTemplate) {
  const std::string b = Write(ToolObject(5, "ABC", {{11, 0, 0, 0}, {10, 3, 4, 0}}, false));
  const size_t e = 58 + 13 * 2 + 32;
  // Without the kind-157 record the entry keeps the template's int32 at 98 and an empty name of
  // length 0 padded with 21 spaces, while range and length are still filled in.
  EXPECT_EQ(At<int32_t>(b, e + 98), 8388608);
  EXPECT_EQ(At<int32_t>(b, e + 48), 0);
  EXPECT_EQ(At<int32_t>(b, e + 52), 2);
  EXPECT_FLOAT_EQ(At<float>(b, e + 94), 5.0f);
  EXPECT_EQ(uint8_t(b[e + 72]), 0);
  EXPECT_EQ(b.substr(e + 73, 21), std::string(21, ' '));
}

TEST_F(LdpExport, NameFieldHasNameAndExtensionCutTo13) {
  const std::string b = Write(ToolObject(1, "T", {{11, 0, 0, 0}, {10, 1, 0, 0}}), exchange::TLdpResult::Written,
                              "averyverylongname.ldp");
  // A 21-character name is cut to the 13-byte field, extension and all.
  EXPECT_EQ(uint8_t(b[40]), 13);
  EXPECT_EQ(b.substr(41, 13), "averyverylong");
}

TEST_F(LdpExport, AtMostOneHundredObjects) {
  // Builds tools whole tool objects, then appends ends - tools bare records of kind 9.
  const auto Objects = [](int tools, int ends) {
    Records path;
    for (int k = 0; k < tools; ++k) {
      const Records o = ToolObject(int16_t(k + 1), "T", {{11, 0, 0, 0}, {10, 1, 0, 0}});
      path.insert(path.end(), o.begin(), o.end());
    }
    for (int k = tools; k < ends; ++k) path.push_back({9, 0, 0, 0});
    return path;
  };
  // 100 objects are accepted, counted at offset 36, without a message.
  const std::string b = Write(Objects(100, 100));
  EXPECT_EQ(At<int16_t>(b, 36), 100);
  EXPECT_TRUE(Boxes().empty());
  // Both 101 whole objects and one object followed by 100 bare kind-9 records are refused with
  // TooManyObjects, one box and no file.
  for (const auto& [tools, ends] : std::vector<std::pair<int, int>>{{101, 101}, {1, 101}}) {
    Boxes().clear();
    EXPECT_TRUE(Write(Objects(tools, ends), exchange::TLdpResult::TooManyObjects).empty()) << tools << " " << ends;
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Text 1290");
  }
}

// "No" to replacing the remembered project keeps it, and the message line
// says that nothing was written.
TEST_F(LdpExport, NoToReplacingKeepsTheOldFileAndSaysSo) {
  WritePath(Path("path.tmp"), ToolObject(1, "T", {{11, 0, 0, 0}, {10, 1, 0, 0}}));
  std::ofstream(Path("old.ldp"), std::ios::binary) << "old project";
  // The work report state is reset before and after, so only this test's end message is read and
  // none is left for other tests.
  ui::ResetWorkReportState();
  Start("answer no\n");
  std::string remembered = Path("old.ldp");
  exchange::ExportLdpToRememberedPath(Path("path.tmp"), remembered);
  EXPECT_EQ(test_support::ReadFile(Path("old.ldp")), "old project");
  EXPECT_EQ(ui::WorkEndMessage(60), "Text 6170");
  ui::ResetWorkReportState();
}

TEST_F(LdpExport, FailedWriteKeepsTheOldFile) {
  WritePath(Path("path.tmp"), ToolObject(1, "T", {{11, 0, 0, 0}, {10, 1, 0, 0}}));
  const std::string before = test_support::ReadFile(Path("path.tmp"));
  std::ofstream(Path("old.ldp"), std::ios::binary) << "old project";
  Start("answer ok\n");
  // The next file write fails with ENOSPC; the writer must return WriteFailed, show one box and
  // keep both the old project and the path file.
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_EQ(exchange::WriteLdpFile(Path("path.tmp"), Path("old.ldp")), exchange::TLdpResult::WriteFailed);
  EXPECT_EQ(test_support::ReadFile(Path("old.ldp")), "old project");
  EXPECT_EQ(test_support::ReadFile(Path("path.tmp")), before);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Text 8");
  // The global error code is cleared so later tests start from 0.
  core::IoErrorCode = 0;
}

}  // namespace
}  // namespace exchange_test
