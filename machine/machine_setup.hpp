#pragma once
// The set-up pages of the machine screen that edit the machine record
// (settings block 22): the machine type with its defaults, drive data,
// travel and resolution, park position, axis assignment, serial connection,
// parameter files, tool-length settings, array and repetition, run view and
// machine options. Each page shows the fields its machine type uses (a
// 16-bit mask per page, bit 0 the first field); lengths are shown divided
// by the record's unit factor. A page stores block 22 when it was left
// with OK and something changed.
#include <cstdint>
#include <string>

#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"
#include "ui/choice_menu.hpp"
#include "ui/input_forms.hpp"

namespace machine {

// ---- Masks by machine type (types above 10 show nothing) --------------------
uint16_t DriveDataMask(uint8_t type);
uint16_t TravelMask(uint8_t type);
uint16_t ParkMask(uint8_t type);
uint16_t AxisMask(uint8_t type);
uint16_t ToolLengthMask(uint8_t type);
uint16_t ArrayMask(uint8_t type);
uint16_t MachineOptionsMask(uint8_t type);
inline constexpr uint16_t kRunViewMask = 11;  // the third field is never shown

// A form filled through a mask: a field is added for each set bit, and the
// mask shifts on by one field either way.
struct TMaskedForm {
  ui::TFormFields fields;
  uint8_t count = 0;
};
void AddMaskedFormField(TMaskedForm& form, uint16_t& mask, uint8_t decimals, uint8_t width, char type,
                        float unitFactor, float minimum, float maximum, float value, const std::string& label);
// Walks the same mask after the form: true when the next field was shown,
// index then being its place among the shown fields (0-based).
bool TakeMaskedFormField(int& index, uint16_t& mask);

// ---- Machine type -------------------------------------------------------------
// The entries of the type choice (1..6) as machine types.
uint8_t MachineTypeOfChoice(int16_t choice);
// The type's defaults (axis letters, resolutions, feed, spindle, travel,
// park, baud); false and nothing changed when the type is the screen's.
bool ApplyMachineType(core::TMachineRecord& rec, uint8_t screenType, uint8_t newType);
// Types 1 and 3 measure no tool lengths: reference length 1, fixture 1 Z 0.
void PresetTypeWithoutLengths(core::TMachineRecord& rec);
// The type choice's menu (entries 1..6), placed at the mouse.
ui::TChoiceMenu MachineTypeMenu();
// The type choice (command 3208); the screen's type follows the record.
void MachineTypeDialog(core::TMachineRecord& rec, uint8_t& screenType);

// ---- Pages ---------------------------------------------------------------------
// The tool changer switched off: the table method, no offsets, no changer.
void ToolChangerSwitchedOff(core::TMachineRecord& rec);
void EditDriveData(core::TMachineRecord& rec, uint8_t type);
void EditTravelAndResolution(core::TMachineRecord& rec, uint8_t type);
void EditParkPosition(core::TMachineRecord& rec, uint8_t type, TMachineJob& job);
void EditAxisAssignment(core::TMachineRecord& rec, uint8_t type);
void EditSerialConnection(core::TMachineRecord& rec, uint8_t type);
void MachineParameterFiles(core::TMachineRecord& rec, uint8_t type);
void EditToolLengthSettings(core::TMachineRecord& rec, uint8_t type, TMachineJob& job);
void EditArrayAndRepetition(core::TMachineRecord& rec, uint8_t type);
void EditRunView(core::TMachineRecord& rec);
void EditMachineOptions(core::TMachineRecord& rec, uint8_t type);

// ---- Helpers -----------------------------------------------------------------
// By machine type: the fixed step of types 0, 4, 8-10, the motor choices of
// LANG MCG and Kuhlmann, the current value for the others.
float PickResolution(float current, uint8_t type);
float ChooseLangResolution(float current);
float ChooseKuhlmannResolution(float current);
inline constexpr int kLangResolutionCount = 8, kKuhlmannResolutionCount = 4;
// The motor choice of LANG MCG (2) or Kuhlmann (5), placed at the mouse.
ui::TChoiceMenu MotorMenu(uint8_t type);
// Entry n (1-based) of the motor choices; 0 for any other n.
float LangResolution(int n);
float KuhlmannResolution(int n);

// "+X" for 'X' ... "-A" for 'a'; anything else "  ".
std::string AxisLetterText(char letter);
// At least two characters, sign and axis: '+' upper case, '-' lower case;
// false (letter blank) for anything else.
bool ParseAxisText(const std::string& text, char& letter);
// Whether the letters of the shown axes (2, 3 or 4) may be taken: parsed,
// distinct without case, and with two axes neither names Z or A, with three
// none names A.
bool AxisLettersValid(const char* letters, int axes);

// The fixed serial protocol of the type (baud kept where the type has none).
void PresetSerialForType(core::TMachineRecord& rec, uint8_t type);
// After the changer's place lengths were those of a type without changer
// (4, 8-10), every place length becomes 1.
void ResetPlaceLengthsForType(core::TMachineRecord& rec, uint8_t previousType);
// Array run together with repetitions: the array is switched off (true,
// after the caller's warning).
bool ArrayWithRepetitions(core::TMachineRecord& rec);

// One line of text in a small window; true (the text taken, upper case, cut
// to maxLength) on Enter or OK, false (unchanged) on cancel.
bool EditTextLineBox(const std::string& caption, const std::string& prompt, std::string& text, int16_t width,
                     int16_t maxLength);

// Reads block 22 into the record / stores the record there.
void LoadMachineRecord(core::TMachineRecord& rec);
void StoreMachineRecord(const core::TMachineRecord& rec);

}  // namespace machine
