#pragma once
// Machine type 4: a vhf cnc750 controller. Short ASCII commands in motor
// steps ("A3", "PA", "XA", "YA", "ZA" moves, "AA" arcs, "VS" speed, "RM"/"RV"
// spindle, "SP" tool changer, "!O" outputs), sent byte by byte without a line
// end. Before the first job of a program run the controller initialisation
// file "VHF.DEV" goes out. A record that names port 0 writes every command as
// a line of "MKontr_vhf.DAT" instead. Linear moves pass through the arc-run
// collector unless its tolerance is 0.
#include <cstdint>
#include <string>

#include "core/machine_record.hpp"

namespace machine {

// The initialisation is sent at the next vhf connect: set at program start
// and whenever the machine type or machine file changes; cleared once sent.
void RequestVhfInitialisation();
bool VhfInitialisationDue();

// The notice shown when vhf cnc750 is chosen as the machine type.
void ShowVhfNotice();
// Its text (for the notice and for tests).
std::string VhfNoticeText();

// Names of the controller files in the program (work) folder.
inline constexpr const char* kVhfInitFile = "VHF.DEV";
inline constexpr const char* kVhfExportFile = "MKontr_vhf.DAT";

// The characters of "VHF.DEV" that go to the controller: comments in braces,
// blanks, CR and LF are dropped (CR and LF also end a comment). The comment
// state carries from one block to the next.
struct TVhfDevFilter {
  bool inComment = false;
  std::string Feed(const char* bytes, size_t count);
};

// Fills the slot of type 4.
void InstallVhfDriver();
// No state, initialisation due (as at program start).
void ResetVhfDriverState();

}  // namespace machine
