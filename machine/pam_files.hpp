#pragma once
// Machine parameter files (".PAM"): the 4,075 bytes of the machine record
// as they stand in settings block 22, without head or checksum, so that
// other installations can exchange them. A file read from outside is
// checked before it reaches block 22: the drivers divide by its
// resolutions, index fixtures by it and open the serial port with it.
#include <cstddef>
#include <string>
#include <vector>

#include "core/machine_record.hpp"

namespace machine {

inline constexpr size_t kPamFileSize = sizeof(core::TMachineRecord);

// What ReadPamFile found.
enum class TPamLoad : uint8_t {
  Loaded,      // taken as it stood
  Corrected,   // taken after the corrections named in `corrected`
  WrongSize,   // not 4,075 bytes: nothing taken
  BadType,     // a machine type outside 0..10: nothing taken
  Unreadable,  // could not be read: nothing taken
};

// The checks of a record from outside, in place. Returns false (the record
// then unusable) for a machine type outside 0..10; otherwise corrects:
// string lengths beyond their capacity, serial values outside their range
// (the type's preset), the fixture in use (1..20), resolutions and the
// unit factor that are not finite and above 0 (the factory value), and the
// DIN/ISO output file, which keeps only its name (written in the work
// folder; none: "AUSGABE.TXT"). Each correction adds one text number
// (the field's name) to `corrected`.
bool CheckMachineRecord(core::TMachineRecord& rec, std::vector<int16_t>& corrected);

// The record from the bytes of a file (exactly kPamFileSize of them).
TPamLoad TakePamBytes(const std::string& bytes, core::TMachineRecord& rec, std::vector<int16_t>& corrected);
TPamLoad ReadPamFile(const std::string& path, core::TMachineRecord& rec, std::vector<int16_t>& corrected);
// Written whole in place of the file (temporary file, rename); false (the
// file as it was, the error reported) on failure.
bool WritePamFile(const std::string& path, const core::TMachineRecord& rec);

// Opens a file chosen by the user into the record and block 22, with the
// warnings of the result; the record is stored again in every case.
void OpenPamFile(const std::string& path, core::TMachineRecord& rec);

}  // namespace machine
