#include "core/machine_record.hpp"

#include <algorithm>
#include <iterator>

namespace core {

namespace {

void SetSerialAndAxes(TMachineRecord& m) {
  const char axes[4] = {'X', 'Y', 'Z', 'A'};
  std::copy(std::begin(axes), std::end(axes), m.AxisLetters);
  m.ComPort = 1;
  m.BaudRate = 9600;
  m.Parity = 'E';
  m.StopBits = 1, m.DataBits = 7, m.Handshake = 1, m.ByteDelay = 0;
  m.OptionFlags.Set("111111111111111");
}

void SetDriveAndTravel(TMachineRecord& m) {
  m.MachineType = 2;
  m.KuhlmannStopOnClose = 'J';
  m.KeepAliveMs = 500;
  m.UnitFactor = 1.0f;
  SetPathField(m.OutputFile, "AUSGABE.TXT", "TRUV.PAR, Block 22: OutputFile");
  m.Word267 = 1;
  m.RapidSpeed = 10.0f, m.MaxFeed = 6.0f;
  m.ConnectParameter = 6, m.DriveValue281 = 6400;
  m.MaxSpindleSpeed = 60000.0f, m.MinSpindleSpeed = 5000.0f;
  m.ZeroAtEveryConnect = 'N', m.Joystick = 'N', m.ZeroOnSurface = 'J';
  m.SurfaceClearance = 1.0f;
  m.KuhlmannPauseCommands = 'N';
  m.SmallestMove = 0.005f;
  m.TravelX = 480.0f, m.TravelY = 300.0f, m.TravelZ = 60.0f, m.TravelA = 360.0f;
  m.StepZ = 0.01f, m.StepY = 0.01f, m.StepX = 0.01f, m.StepA = 0.01f;
  m.CheckTravel = 'J';
  m.ParkAfterJob = 'J';
  m.ParkValue361 = 1.0f;
}

void SetToolLengthAndPlaces(TMachineRecord& m) {
  m.ToolLengthMethod = 3;
  m.PauseOpensFlap = 'J';
  m.MaxProbeTravel = 50.0f, m.ToolLengthValue401 = 0.1f, m.ProbeFeed = 1.0f;
  m.ToolLengthOption409 = 'N';
  m.ReferenceLength = 2.0f;
  m.AutoToolChanger = 'N';
  m.Word427 = 1, m.CurrentToolNumber = 1, m.SisterToolStep = 1, m.SpindleTool = 1;
  TToolPlace place{};
  place.ToolLengthOffset = 1.0f;
  std::fill(std::begin(m.ToolPlaces), std::end(m.ToolPlaces), place);
  m.Letter2815 = 'K', m.Letter2816 = 'R';
  m.Values2817[4] = 1.0f;
  m.Values2841[2] = 90.0f;
}

void SetFixtures(TMachineRecord& m) {
  m.CurrentFixture = 1;
  TFixture fixture{};
  fixture.Z = 1.5f;
  fixture.CentreX = 'N', fixture.CentreY = 'N';
  std::fill(std::begin(m.Fixtures), std::end(m.Fixtures), fixture);
}

void SetRunOptions(TMachineRecord& m) {
  m.ArrayRun = 'N';
  m.ArrayColumns = 1, m.ArrayRows = 1;
  m.ArrayOption3910 = 'N';
  m.ShowRunIn3D = 'J', m.RunViewMachineFrame = 'N', m.RunViewOption = 'J';
  m.RunViewRotation = 20.0f, m.RunViewTilt = 40.0f;
  m.RunViewLineColour = 1;
  m.Extraction = 'N', m.Spray = 'N', m.SwitchSpindle = 'J';
  m.SpindleWait = 1.0f;
  m.StopBetweenRepetitions = 'N', m.PauseAtToolChange = 'J';
  m.MachineOption3934 = 'N', m.MachineOption3935 = 'N';
  m.MachineValue3936 = 0.5f;
  m.KeepPortOpen = 'N', m.MachineOption3941 = 'N';
  m.ClampReleaseWaitMs = 1000.0f;
  // Probing cycle values at 4010, 4026, 4042 and 4058; all others 0.
  m.ProbingCycle[15] = 30.0f;
  m.ProbingCycle[19] = 150.0f;
  m.ProbingCycle[23] = -90.0f;
  m.ProbingCycle[27] = 100.0f;
  m.AutoProbing = 'J';
}

}  // namespace

TMachineRecord DefaultMachineRecord() {
  TMachineRecord m{};
  SetDriveAndTravel(m);
  SetSerialAndAxes(m);
  SetToolLengthAndPlaces(m);
  SetFixtures(m);
  SetRunOptions(m);
  return m;
}

void SetDefaultMachineParams() {
  const TMachineRecord m = DefaultMachineRecord();
  WriteParamBlock(kMachineBlock, &m, int(sizeof m));
}

}  // namespace core
