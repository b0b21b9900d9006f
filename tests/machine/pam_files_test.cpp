// Parameter files from outside: the size rule, the checks that keep a
// damaged file from reaching the drivers, and the byte-exact round trip.
#include "machine/pam_files.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "machine/machine_driver.hpp"
#include "machine/machine_setup.hpp"
#include "machine_fixture.hpp"
#include "platform/files.hpp"

namespace {

namespace m = machine;
using machine_test::MachineFixture;

// Records are compared as raw bytes, so every byte of the struct must match, padding included;
// Stored reads back whatever the store holds after OpenPamFile has run.
class PamFiles : public MachineFixture {
 protected:
  // Views the record as its sizeof bytes, the same view the tests write to disk, so a file made
  // from it has exactly the record's size.
  static std::string Bytes(const core::TMachineRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
  }
  static core::TMachineRecord Stored() {
    core::TMachineRecord r;
    m::LoadMachineRecord(r);
    return r;
  }
  // Writes in binary mode under the fixture's folder, so a padded or cut file reaches the loader
  // with the size it was given.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }
};

TEST_F(PamFiles, OnlyTheExactSizeLoads) {
  core::TMachineRecord other = core::DefaultMachineRecord();
  other.MachineType = m::kKuhlmann;
  other.TravelX = 777.0f;
  const std::string whole = Bytes(other);
  // The sizes are one byte short, exact and one byte over; 4075 is the record's own size, as the
  // size check in the round-trip test confirms.
  for (const size_t size : {size_t(4074), size_t(4075), size_t(4076)}) {
    SCOPED_TRACE(size);
    boxes.clear();
    // The script answers one message box with ok and then waits, so an error box cannot stall the
    // pass.
    Start("answer ok\nwait 100000000\n");
    core::TMachineRecord rec = core::DefaultMachineRecord();
    // Storing the default first gives every pass the same stored state to compare against.
    m::StoreMachineRecord(rec);
    std::string bytes = whole;
    // resize cuts the tail when shorter and pads with zero bytes when longer.
    bytes.resize(size, '\0');
    WriteFile("x.PAM", bytes);
    m::OpenPamFile(folder + "x.PAM", rec);
    // 480 is the default record's TravelX and the file carries 777, so 480 after the call shows
    // that nothing was taken from the file.
    const float travel = rec.TravelX;
    if (size == 4075) {
      EXPECT_EQ(Bytes(rec), whole);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(travel, 480.0f) << "nothing loaded";
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("Text 2463"), std::string::npos) << boxes[0];
    }
    // Whether loaded or refused, the record the caller holds afterwards is also the stored one.
    EXPECT_EQ(Bytes(Stored()), Bytes(rec)) << "the record is stored in either case";
  }
}

TEST_F(PamFiles, DamagedFilesLoadCorrected) {
  // Each case damages one field of a default record, gives the text number expected in the box for
  // that correction, and a check of the value the field must come back with.
  struct Case {
    const char* what;
    void (*damage)(core::TMachineRecord&);
    int16_t named;  // the text naming the correction
    bool (*holds)(const core::TMachineRecord&);
  };
  // The expected repairs: fixture 0 becomes 1 and 99 becomes 20; a step of 0, NaN or a negative
  // value becomes 0.01; a path keeps only its last name, and one ending in a slash falls back to
  // AUSGABE.TXT.
  const Case cases[] = {
      {"option string of 200", [](core::TMachineRecord& r) { r.OptionFlags.length = 200; }, 5622,
       [](const core::TMachineRecord& r) { return r.OptionFlags.length == 15; }},
      {"fixture name of 200", [](core::TMachineRecord& r) { r.Fixtures[7].Name.length = 200; }, 5622,
       [](const core::TMachineRecord& r) { return r.Fixtures[7].Name.length == 37; }},
      {"fixture 0", [](core::TMachineRecord& r) { r.CurrentFixture = 0; }, 5624,
       [](const core::TMachineRecord& r) { return r.CurrentFixture == 1; }},
      {"fixture 99", [](core::TMachineRecord& r) { r.CurrentFixture = 99; }, 5624,
       [](const core::TMachineRecord& r) { return r.CurrentFixture == 20; }},
      {"resolution 0", [](core::TMachineRecord& r) { r.StepX = 0.0f; }, 5625,
       [](const core::TMachineRecord& r) { return +r.StepX == 0.01f; }},
      {"resolution NaN", [](core::TMachineRecord& r) { r.StepZ = std::numeric_limits<float>::quiet_NaN(); }, 5625,
       [](const core::TMachineRecord& r) { return +r.StepZ == 0.01f; }},
      {"negative A resolution", [](core::TMachineRecord& r) { r.StepA = -1.0f; }, 5625,
       [](const core::TMachineRecord& r) { return +r.StepA == 0.01f; }},
      {"baud 0 on a Kuhlmann", [](core::TMachineRecord& r) { r.MachineType = m::kKuhlmann, r.BaudRate = 0; }, 5623,
       [](const core::TMachineRecord& r) { return +r.BaudRate == 9600; }},
      {"parity X, port 9, handshake 7",
       [](core::TMachineRecord& r) { r.Parity = 'X', r.ComPort = 9, r.Handshake = 7, r.StopBits = 3, r.DataBits = 5; },
       5623,
       [](const core::TMachineRecord& r) {
         // All five serial fields are damaged at once and all must return to 8N1 on port 1 with
         // handshake 1, reported under the single text 5623.
         return r.Parity == 'N' && r.ComPort == 1 && r.Handshake == 1 && r.StopBits == 1 && r.DataBits == 8;
       }},
      {"output file ../../x",
       [](core::TMachineRecord& r) { core::SetPathField(r.OutputFile, "../../x", "test"); }, 5626,
       [](const core::TMachineRecord& r) { return r.OutputFile.Get() == "x"; }},
      {"output file C:\\CNC\\out.txt",
       [](core::TMachineRecord& r) { core::SetPathField(r.OutputFile, "C:\\CNC\\out.txt", "test"); }, 5626,
       [](const core::TMachineRecord& r) { return r.OutputFile.Get() == "out.txt"; }},
      {"output file ending in a slash",
       [](core::TMachineRecord& r) { core::SetPathField(r.OutputFile, "/tmp/", "test"); }, 5626,
       [](const core::TMachineRecord& r) { return r.OutputFile.Get() == "AUSGABE.TXT"; }},
      {"unit factor 0", [](core::TMachineRecord& r) { r.UnitFactor = 0.0f; }, 5627,
       [](const core::TMachineRecord& r) { return +r.UnitFactor == 1.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    Start("answer ok\nwait 100000000\n");
    core::TMachineRecord damaged = core::DefaultMachineRecord();
    c.damage(damaged);
    // The record is written whole, so the size rule passes and only the field checks can act on
    // it.
    WriteFile("d.PAM", Bytes(damaged));
    core::TMachineRecord rec = core::DefaultMachineRecord();
    m::OpenPamFile(folder + "d.PAM", rec);
    EXPECT_TRUE(c.holds(rec));
    // The correction has to reach both the caller's record and the store.
    EXPECT_TRUE(c.holds(Stored()));
    ASSERT_EQ(boxes.size(), 1u);
    // Every corrected load shows text 5620 together with the text that names the field.
    EXPECT_NE(boxes[0].find("Text 5620"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Text " + std::to_string(c.named)), std::string::npos) << boxes[0];
  }
}

// An unknown machine type is not corrected but refused: the record keeps its bytes and the box
// shows text 5621.
TEST_F(PamFiles, AnUnknownTypeIsRefused) {
  core::TMachineRecord damaged = core::DefaultMachineRecord();
  damaged.MachineType = 42;
  Start("answer ok\nwait 100000000\n");
  WriteFile("t.PAM", Bytes(damaged));
  core::TMachineRecord rec = core::DefaultMachineRecord();
  const std::string before = Bytes(rec);
  m::OpenPamFile(folder + "t.PAM", rec);
  EXPECT_EQ(Bytes(rec), before);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Text 5621"), std::string::npos) << boxes[0];
}

TEST_F(PamFiles, SaveThenOpenGivesTheRecordBackByteForByte) {
  core::TMachineRecord rec = core::DefaultMachineRecord();
  rec.MachineType = m::kRoland3D;
  rec.StepX = 0.0048828125f;
  rec.Fixtures[3].Name.Set("Schraubstock");
  // The saved file must have the exact size the loader demands, or the round trip fails.
  ASSERT_TRUE(m::WritePamFile(folder + "s.PAM", rec));
  EXPECT_EQ(platform::FileSize(folder + "s.PAM"), 4075);
  core::TMachineRecord back = core::DefaultMachineRecord();
  std::vector<int16_t> corrected;
  // An empty correction list means every field of the saved record passed the checks unchanged.
  EXPECT_EQ(m::ReadPamFile(folder + "s.PAM", back, corrected), m::TPamLoad::Loaded);
  EXPECT_EQ(Bytes(back), Bytes(rec));
  EXPECT_TRUE(corrected.empty());
}

}  // namespace
