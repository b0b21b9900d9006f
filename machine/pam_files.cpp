/*
 * Loads, checks and writes machine parameter files, which hold the raw bytes of
 * core::TMachineRecord. ReadPamFile checks the size on disk, reads the bytes and hands them to
 * TakePamBytes. TakePamBytes copies them into a scratch record and runs CheckMachineRecord over
 * it, so only a record that passes the type check reaches the caller's record. The checks replace
 * out-of-range fields with preset or factory values and collect one text number per corrected
 * group. OpenPamFile turns that list into a warning and then stores the record.
 */
#include "machine/pam_files.hpp"

#include <cmath>
#include <cstring>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "machine/machine_setup.hpp"
#include "platform/files.hpp"

namespace machine {

namespace {

// The names of what a check corrected, in the warning.
constexpr int16_t kTextPamCorrected = 5620, kTextBadType = 5621, kTextStrings = 5622, kTextSerial = 5623,
                  kTextFixture = 5624, kTextResolution = 5625, kTextOutputFile = 5626, kTextUnitFactor = 5627;
// Language text numbers for the warnings shown when a file is not taken.
constexpr int16_t kTextAttention = 2955, kTextMachineParams = 1256, kTextNotLoaded = 2463;
constexpr char kDefaultOutputFile[] = "AUSGABE.TXT";
constexpr uint8_t kHighestType = 10;

// Cuts a length byte that claims more characters than the capacity N back to N, and returns true
// when it had to. For example, a length byte of 200 in a ShortString<40> becomes 40.
template <size_t N>
bool CapLength(core::ShortString<N>& s) {
  if (s.length <= N) return false;
  s.length = uint8_t(N);
  return true;
}

// NaN, the infinities, zero and negatives all fail, so any value that passes can safely be used as
// a divisor.
bool Usable(float v) { return std::isfinite(v) && v > 0.0f; }

// Takes the value by copy: the record's fields are packed.
float Fixed(float v, float factory, bool& fixed) {
  if (Usable(v)) return v;
  fixed = true;
  return factory;
}

// Replaces each serial field outside its accepted set with the preset of the record's own machine
// type. For example, a baud rate of 300000 becomes that type's preset baud rate.
bool CheckSerial(core::TMachineRecord& rec) {
  // The type's own protocol, over the factory values where a type has none.
  core::TMachineRecord preset = core::DefaultMachineRecord();
  PresetSerialForType(preset, rec.MachineType);
  // The fields are read into locals first, because the record is packed.
  const int32_t baud = rec.BaudRate;
  const char parity = rec.Parity;
  const uint8_t port = rec.ComPort, stop = rec.StopBits, data = rec.DataBits, handshake = rec.Handshake;
  bool fixed = false;
  // Port 0 passes this test; only ports above 4 are replaced.
  if (port > 4) rec.ComPort = preset.ComPort, fixed = true;
  if (baud < 110 || baud > 115200) rec.BaudRate = preset.BaudRate, fixed = true;
  if (parity != 'E' && parity != 'N' && parity != 'O') rec.Parity = preset.Parity, fixed = true;
  if (stop != 1 && stop != 2) rec.StopBits = preset.StopBits, fixed = true;
  if (data != 7 && data != 8) rec.DataBits = preset.DataBits, fixed = true;
  if (handshake < 1 || handshake > 3) rec.Handshake = preset.Handshake, fixed = true;
  return fixed;
}

// The CapLength call stands to the left of ||, so every fixture name is still capped after an
// earlier string was already cut.
bool CheckStrings(core::TMachineRecord& rec) {
  bool fixed = CapLength(rec.OptionFlags);
  for (int i = 0; i < core::kFixtureCount; ++i) fixed = CapLength(rec.Fixtures[i].Name) || fixed;
  return fixed;
}

// Each axis is tested on its own, so only the unusable resolutions are replaced and the others
// stay.
bool CheckResolutions(core::TMachineRecord& rec, const core::TMachineRecord& factory) {
  bool fixed = false;
  rec.StepX = Fixed(rec.StepX, factory.StepX, fixed);
  rec.StepY = Fixed(rec.StepY, factory.StepY, fixed);
  rec.StepZ = Fixed(rec.StepZ, factory.StepZ, fixed);
  rec.StepA = Fixed(rec.StepA, factory.StepA, fixed);
  return fixed;
}

// Only the name part of the output file, so that a file from elsewhere
// cannot make the next run overwrite a file outside the work folder.
bool CheckOutputFile(core::TMachineRecord& rec) {
  const std::string name = rec.OutputFile.Get();
  // Example: "C:\OUT\X.TXT" is cut after its last '\' to "X.TXT", while "..\" leaves an empty part
  // and becomes the default name.
  const size_t cut = name.find_last_of("/\\:");
  std::string part = cut == std::string::npos ? name : name.substr(cut + 1);
  if (part == "." || part == "..") part.clear();
  if (part.empty()) part = kDefaultOutputFile;
  // A name that was already bare is left untouched and counts as no correction.
  if (part == name) return false;
  core::SetPathField(rec.OutputFile, part, "TRUV.PAR, Block 22: OutputFile");
  return true;
}

// The heading text comes first, followed by one CR LF line per corrected group, in the order the
// checks ran.
std::string CorrectionWarning(const std::vector<int16_t>& corrected) {
  std::string text = core::LanguageText(kTextPamCorrected, -39);
  for (const int16_t n : corrected) text += "\r\n" + core::LanguageText(n, -39);
  return text;
}

}  // namespace

bool CheckMachineRecord(core::TMachineRecord& rec, std::vector<int16_t>& corrected) {
  corrected.clear();
  // The type test comes before any field is touched, so a rejected record is returned exactly as
  // it was read.
  if (rec.MachineType > kHighestType) return false;
  const core::TMachineRecord factory = core::DefaultMachineRecord();
  if (CheckStrings(rec)) corrected.push_back(kTextStrings);
  if (CheckSerial(rec)) corrected.push_back(kTextSerial);
  const uint8_t fixture = rec.CurrentFixture;
  // Fixture 0 becomes 1, and any number above kFixtureCount becomes the last fixture.
  if (fixture < 1 || fixture > core::kFixtureCount) {
    rec.CurrentFixture = fixture < 1 ? 1 : uint8_t(core::kFixtureCount);
    corrected.push_back(kTextFixture);
  }
  if (CheckResolutions(rec, factory)) corrected.push_back(kTextResolution);
  bool unitFixed = false;
  rec.UnitFactor = Fixed(rec.UnitFactor, factory.UnitFactor, unitFixed);
  if (unitFixed) corrected.push_back(kTextUnitFactor);
  if (CheckOutputFile(rec)) corrected.push_back(kTextOutputFile);
  return true;
}

TPamLoad TakePamBytes(const std::string& bytes, core::TMachineRecord& rec, std::vector<int16_t>& corrected) {
  corrected.clear();
  // The size is checked here as well, so bytes from any source are copied only when they exactly
  // fill one record.
  if (bytes.size() != kPamFileSize) return TPamLoad::WrongSize;
  core::TMachineRecord read;
  // The bytes go into a scratch record, so a rejected file leaves `rec` unchanged and an accepted
  // one is assigned whole.
  std::memcpy(&read, bytes.data(), kPamFileSize);
  if (!CheckMachineRecord(read, corrected)) return TPamLoad::BadType;
  rec = read;
  return corrected.empty() ? TPamLoad::Loaded : TPamLoad::Corrected;
}

TPamLoad ReadPamFile(const std::string& path, core::TMachineRecord& rec, std::vector<int16_t>& corrected) {
  corrected.clear();
  const int64_t size = platform::FileSize(path);
  // A negative size means the file could not be examined at all.
  if (size < 0) return TPamLoad::Unreadable;
  // The size is checked before reading, so a large file of the wrong kind is never read into
  // memory.
  if (size != int64_t(kPamFileSize)) return TPamLoad::WrongSize;
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes) != 0) return TPamLoad::Unreadable;
  return TakePamBytes(bytes, rec, corrected);
}

bool WritePamFile(const std::string& path, const core::TMachineRecord& rec) {
  // The file format is the record's in-memory bytes, with no header added.
  return core::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(&rec), sizeof rec));
}

void OpenPamFile(const std::string& path, core::TMachineRecord& rec) {
  std::vector<int16_t> corrected;
  switch (ReadPamFile(path, rec, corrected)) {
    case TPamLoad::Loaded: break;
    case TPamLoad::Corrected: core::ShowWarning(CorrectionWarning(corrected)); break;
    case TPamLoad::BadType:
      core::ShowWarning(core::LanguageText(kTextAttention, 11) + "\r\n" + core::LanguageText(kTextBadType, -39) +
                        "\r\n" + core::LanguageText(kTextNotLoaded, -39));
      break;
    case TPamLoad::WrongSize:
    case TPamLoad::Unreadable:
      core::ShowWarning(core::LanguageText(kTextAttention, 11) + "\r\n" +
                        core::LanguageText(kTextMachineParams, -39) + "\r\n" +
                        core::LanguageText(kTextNotLoaded, -39));
      break;
  }
  // On WrongSize, BadType and Unreadable, `rec` was not touched, so what is stored here is the
  // record as it stood before the call.
  StoreMachineRecord(rec);
}

}  // namespace machine
