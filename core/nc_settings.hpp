#pragma once
// The NC settings (settings block 14): general NC values, the controller
// chosen last, output and hand-over files, the start words of a program,
// the names of the 112 controller dialects and one options record per
// controller. The NC writers switch on the controller number.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/param_store.hpp"

namespace core {

inline constexpr int kNcSettingsBlock = 14;
inline constexpr int kControllerCount = 112;     // numbers 0..111
inline constexpr int kControllerSlots = 113;     // slot 112 is empty
inline constexpr int kControllerNameLength = 21;
// The factory's start words: the program says its units (millimetres).
inline constexpr const char* kFactoryStartWords = "G21 G90 G40 G17";

#pragma pack(push, 1)
struct TNcControllerOptions {
  uint8_t ToolChangeWord;      // 1 "M6", 2 "M66", 3 no word, 4 "M00"
  uint8_t RotaryLetter;        // 1 A, 2 B, 3 C, 4 none
  uint8_t RotaryReplacesAxis;  // 1 X, 2 Y, 3 none; 0 is taken as 2
  uint8_t FiveAxisPage;        // the controller's own parameter page
  uint8_t CutterCompensation;
  float Factor5;
  float BAxisSign, CAxisSign;
  float DwellTime;             // s after a spindle start
  uint8_t CoolantM50M51, CoolantM52M53;
  uint8_t HeaderTitleChoice;   // 1 yes, 2 no
  uint8_t ToolListChoice;      // 1 yes, 2 no
};

struct TNcSettings {
  float StartX, StartY;        // mm; -9999 or below: not set
  float RotaryDiameter;        // mm of the work piece on the rotary axis
  float EndX, EndY;
  float SafeZ;
  float RapidSpeed;
  float IselRotaryScale;
  float KuhlmannDepthOffset;
  uint8_t CoolantOn;
  int16_t CurrentController;   // 0..111 chosen last; below 0 none
  int16_t SpareToolOffset;
  int16_t BlockNumberMode;
  int32_t NcValue43;
  uint8_t NcMindOption;
  PathString<255> NcOutputFile;      // the NC file chosen last; automatic output and hand-over write it
  PathString<255> AutoNcOutputFile;  // where the automatic NC output writes while none was chosen
  PathString<255> HandOverProgram1;
  PathString<255> HandOverProgram2;
  PathString<255> HandOverProgram3;
  PathString<255> WinPcNcProgram;    // hand-over modes 4 and 5
  PathString<255> HandOverProgram6;
  int16_t MazakTurretSetting;
  int16_t HandOverMode;        // 4, 5 WinPC-NC, 7 Mach3; others: none
  int16_t NcMindNumber;
  uint8_t CoolantWordChoice;
  uint8_t ArcCentreForm;
  int16_t NcMindFlag;
  int16_t AuxDeviceChoice;
  uint8_t WorkOffsetForm;
  uint8_t ProgramEndForm;
  PathString<255> HandOverFolder;
  ShortString<3> UserExtension;
  ShortString<16> StartWords;
  ShortString<16> EndWords;
  ShortString<kControllerNameLength> ControllerNames[kControllerSlots];
  TNcControllerOptions ControllerOptions[kControllerSlots];
  float AndronicCycleFeed;
};
#pragma pack(pop)

static_assert(sizeof(TNcControllerOptions) == 25);
static_assert(sizeof(TNcSettings) == 7463);
static_assert(offsetof(TNcSettings, CurrentController) == 37 && offsetof(TNcSettings, NcOutputFile) == 48);
static_assert(offsetof(TNcSettings, AutoNcOutputFile) == 304 && offsetof(TNcSettings, HandOverMode) == 1842);
static_assert(offsetof(TNcSettings, HandOverFolder) == 1854 && offsetof(TNcSettings, UserExtension) == 2110);
static_assert(offsetof(TNcSettings, ControllerNames) == 2148 && offsetof(TNcSettings, ControllerOptions) == 4634);

// The name of a controller as the factory table holds it (Windows-1252,
// without the padding); empty outside 0..111.
std::string ControllerName(int controller);
// The factory NC settings, written into block 14.
void WriteNcSettingsDefaults();
TNcSettings DefaultNcSettings();

}  // namespace core
