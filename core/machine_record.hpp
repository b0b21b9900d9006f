#pragma once
// The machine parameters (settings block 22): the machine type that selects
// the driver, travel and resolution, axis letters, the serial port, the tool
// places of the changer, the fixtures, the array run and the probing cycles.
// Lengths are millimetres in the machine's own frame; yes/no bytes hold 'J'
// or 'N'. ".PAM" files are the same 4,075 bytes.
#include <cstddef>
#include <cstdint>

#include "core/param_store.hpp"

namespace core {

inline constexpr int kMachineBlock = 22;
inline constexpr int kToolPlaceCount = 99;
inline constexpr int kFixtureCount = 20;

#pragma pack(push, 1)
// Tool place n of the changer (n = 1..99).
struct TToolPlace {
  float X, Y, Z;                 // the place
  float ApproachX, ApproachY;
  float ToolLengthOffset;        // of tool n; the changer tests it against 0.001
};

// Fixture f (f = 1..20).
struct TFixture {
  float X, Y, Z;                 // zero point
  char CentreX, CentreY;         // 'J': centred in X / Y
  ShortString<37> Name;
};

struct TMachineRecord {
  uint8_t MachineType;           // 0 MIMAKI, 2 LANG MCG, 3 DIN/ISO, 4 vhf cnc750, 5 Kuhlmann,
                                 // 6 PC - NC, 7 isel CPM, 8 Gravograph, 9 Roland 3D, 10 Roland 2D
  char KuhlmannStopOnClose;
  uint8_t ToolChanger;           // 0: no tool changer and no tool-length system
  int16_t KeepAliveMs;           // jog panel, MIMAKI
  float UnitFactor;              // shown length = stored length / factor
  int16_t OutputVariant;         // dialect of the DIN/ISO file driver, 0..14
  PathString<255> OutputFile;    // of the DIN/ISO file driver
  int16_t Word267;
  int16_t SpindleOutput;         // above 0: LANG MCG spindle-speed output
  float RapidSpeed;              // m/min
  float MaxFeed;                 // m/min
  int16_t ConnectParameter;      // low byte sent at a LANG MCG connect
  int16_t DriveValue281;
  float MaxSpindleSpeed, MinSpindleSpeed;  // 1/min
  char ZeroAtEveryConnect;
  char Joystick;
  char ZeroOnSurface;
  float SurfaceClearance;
  char KuhlmannPauseCommands;
  float SmallestMove;
  float TravelX, TravelY, TravelZ, TravelA;
  // Step sizes (mm per motor step). Z first: the drivers divide Z by +319
  // and X by +327.
  float StepZ, StepY, StepX, StepA;
  char CheckTravel;
  float LastX, LastY;
  char ParkAfterJob;
  float ParkX, ParkY, ParkZ, ParkA;
  float ParkValue361;
  char AxisLetters[4];           // X, Y, Z, A; lower case reverses the direction
  uint8_t ComPort;               // 1..4; 0 no serial connection
  int32_t BaudRate;
  char Parity;
  uint8_t StopBits;
  uint8_t DataBits;
  uint8_t Handshake;             // 1 RTS/CTS, 2 DTR/DSR, 3 XON/XOFF
  uint8_t ByteDelay;             // ms
  ShortString<15> OptionFlags;   // one digit per option
  uint8_t ToolLengthMethod;      // 1 probe, 2 manual touch-off, 3 table values only
  char PauseOpensFlap;
  float MaxProbeTravel;
  float ToolLengthValue401;
  float ProbeFeed;               // m/min
  char ToolLengthOption409;
  float ProbeX, ProbeY, ProbeStartZ;
  float ReferenceLength;
  char AutoToolChanger;
  int16_t Word427;
  int16_t CurrentToolNumber;
  int16_t SisterToolStep;
  int16_t SpindleTool;
  float ToolChangeTravelHeight;
  TToolPlace ToolPlaces[kToolPlaceCount];
  char Letter2815, Letter2816;
  float Values2817[5];
  float RotaryRadiusY;           // a rotary axis in place of Y; 0 none
  float Values2841[3];
  uint8_t CurrentFixture;        // 1..20
  TFixture Fixtures[kFixtureCount];
  char ArrayRun;
  float ArrayPitchX, ArrayPitchY;
  int16_t ArrayColumns, ArrayRows;
  uint8_t ArrayMarkingMode;
  int16_t MarkingTool;
  char ArrayOption3910;
  int16_t Repetitions;
  char ShowRunIn3D;
  char RunViewMachineFrame;
  char RunViewOption;
  float RunViewRotation, RunViewTilt;
  uint8_t RunViewLineColour;
  char Extraction;
  char Spray;
  char SwitchSpindle;
  float SpindleWait;             // s
  char StopBetweenRepetitions;
  char PauseAtToolChange;
  char MachineOption3934, MachineOption3935;
  float MachineValue3936;
  char KeepPortOpen;
  char MachineOption3941;
  float ClampReleaseWaitMs;
  float XOffsetPerTool;
  float ProbingCycle[31];        // edges, circle points, bore, travel, tip, offsets
  char AutoProbing;
};
#pragma pack(pop)

static_assert(sizeof(TToolPlace) == 24);
static_assert(sizeof(TFixture) == 52);
static_assert(sizeof(TMachineRecord) == 4075);
static_assert(offsetof(TMachineRecord, OutputFile) == 11 && offsetof(TMachineRecord, StepZ) == 319);
static_assert(offsetof(TMachineRecord, ComPort) == 369 && offsetof(TMachineRecord, ToolChangeTravelHeight) == 435);
static_assert(offsetof(TMachineRecord, ToolPlaces) == 439 && offsetof(TMachineRecord, CurrentFixture) == 2853);
static_assert(offsetof(TMachineRecord, Fixtures) == 2854 && offsetof(TMachineRecord, ArrayRun) == 3894);
static_assert(offsetof(TMachineRecord, ProbingCycle) == 3950 && offsetof(TMachineRecord, AutoProbing) == 4074);

// The factory machine record, written into block 22.
void SetDefaultMachineParams();
// The same record, for the set-up dialogs and tests.
TMachineRecord DefaultMachineRecord();

}  // namespace core
