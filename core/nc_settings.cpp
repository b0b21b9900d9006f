#include "core/nc_settings.hpp"

#include <algorithm>
#include <iterator>

#include "core/program_folders.hpp"

namespace core {

namespace {

// Controller names by number, Windows-1252.
constexpr const char* kControllerNames[kControllerCount] = {
    "DIN / ISO", "HEIDENHAIN DIN/ISO", "K\xD6" "RNER", "EBERLE", "BOSTOMATIC", "Kuhlmann FDIN",
    "DECKEL Dialog11", "ANDRONIC", "HEIDENHAIN Cont12", "isel-Zwischenformat", "DIGMA-PC",
    "MAHO-PHILIPS 432", "ALLEN BRADLEY", "MOVTEC", "HECKERT", "BENCHMAN 4000", "M\xE9" "canum\xE9" "ric",
    "WABECO", "Proteo FAGOR 8050M", "DIGMA PC HSM4", "Eckelmann (ME)", "VENTURE", "HEIDENHAIN Dialog",
    "Walter-Seibu", "FANUC O-MD", "MultiCam", "MaxNC", "ROTEX / Mitsubishi", "Mazak Bearbeitungsz.",
    "K\xD6" "BLER CNC bis 1990", "FIDIA no TOOL", "Cobalm IDEA Plus", "Mazak Drehm.Mark 1-3", "FIDIA",
    "Siemens 8M", "Siemens 8M Unterprog.", "Siemens 840D-LANG", "BES-Grav", "FANUC O-MA Drahterod.",
    "Eckelmann MAchsen(ME)", "R\xF6" "ders RMS6 Gravur", "AutoGrav", "FANUC / HITACHI SEIKI",
    "FADAL VMC4020HT", "KUKA Roboter", "FlexiCAM", "MICROGRAV V4", "HEIDENH.DIALOG TNC407",
    "KOSY - MAX Computer", "BOSCH CC220", "CHARLYROBOT GPilote", "Siemens 810", "SELCA ISPER", "MAHO MH600",
    "HEID.Dial. HermleC800", "Eckelmann-NCMind", "isel-Knotenpkt.MM2000", "MACH 2/3/4 Mitsubishi",
    "WinPC-NC / PC-NC", "Eckelmann PASO", "Mazak M2 UP", "Kitamura Mycenter-5x", "FAGOR LNC500 Ch.Liang",
    "Andronic/8V Mikromat", "Siemens 840D-Unterpr.", "MACH 8 - Mitsubishi", "Eckelmann FLEXICAM C.",
    "Philips 3000", "Heidenh.Dial. iTNC530", "Heidenh.Dial. TNC426", "Heidenh.Dial. TNC150",
    "Heidenh.Dial. TNC155", "Siemens 840D-Standard", "Heid.Dia.T426 Auto.WW", "Spinner PD Umfang840D",
    "Spinner PD Stirn 840D", "BEAMICON", "ANDRONIC KM2060", "K\xD6" "RNER (Bohrzyklen)", "S&H CNC",
    "XENETECH (INCH)", "Multicam G41/42", "Step Four", "Portatec-S840D", "OKUMA OSP-U100M", "ME HAAS",
    "Mach3", "DECKEL FP3NC", "Portatec Eckelmann EC", "Mazak Mazatrol U-Prog", "FANUC Ser.31i Mod.A5",
    "Eckelm.PASO ECCPU 502", "PNC1 / Sicom 3000", "HEIDENHAIN TNC320 o.Z", "PowerCut", "VicCam", "AXYZ",
    "Maho MH600-432", "DECKEL Dialog4 (86)", "Heidenh.iTNC530-DMU50", "WinPC-NC Drehmaschine",
    "Eckelm.ExC66 Nutzentr", "SpinnerPD UmfFanuc18i", "SpinnerPD StiFanuc18i", "Cosign",
    "Heidenh.Dial.TNC426_1", "isel-Zwi-Spec.COOLANT", "WinPC-NC Spec.Snnnn=Z", "Eckelm. MAchsen(Paso)",
    "Eckelm. 3Achsen(Paso)", "cncGraF (Boenigk)", "Mach3 Spec.Snnnn=Z",
};

// Controllers whose first four option bytes differ from 1, 1, 2, 0.
struct FirstOptionBytes {
  uint8_t toolChange, rotaryLetter, rotaryReplaces, ownPage;
};
// Controllers whose tool change writes no M word (choice 3).
constexpr int kNoToolChangeWordControllers[] = {0,  2,  3,  4,  9,  14, 17, 40, 44, 48,  49,
                                                50, 51, 52, 56, 78, 79, 80, 87, 98, 106, 112};

FirstOptionBytes FirstBytesOf(int controller) {
  if (std::find(std::begin(kNoToolChangeWordControllers), std::end(kNoToolChangeWordControllers), controller) != std::end(kNoToolChangeWordControllers))
    return {3, 1, 2, 0};
  switch (controller) {
    case 5: return {2, 1, 2, 0};
    case 8: return {3, 3, 2, 0};
    case 60: return {3, 1, 4, 0};
    case 39:
    case 108: return {1, 4, 3, 1};
    case 109: return {1, 4, 3, 0};
    default: return {1, 1, 2, 0};
  }
}

TNcControllerOptions DefaultControllerOptions(int controller) {
  const FirstOptionBytes first = FirstBytesOf(controller);
  TNcControllerOptions o{};
  o.ToolChangeWord = first.toolChange;
  o.RotaryLetter = first.rotaryLetter;
  o.RotaryReplacesAxis = first.rotaryReplaces;
  o.FiveAxisPage = first.ownPage;
  o.CutterCompensation = 1;
  o.Factor5 = 1.0f, o.BAxisSign = 1.0f, o.CAxisSign = 1.0f, o.DwellTime = 0.0f;
  o.HeaderTitleChoice = 1, o.ToolListChoice = 2;
  return o;
}

void SetGeneralValues(TNcSettings& s) {
  s.SafeZ = 10.0f, s.RapidSpeed = 10.0f, s.IselRotaryScale = 1.0f;
  s.CoolantOn = 1;
  s.CurrentController = 0;
  s.SpareToolOffset = 10, s.BlockNumberMode = 4;
  s.NcValue43 = 999999;
  s.MazakTurretSetting = 16;
  s.HandOverMode = 0;
  s.NcMindNumber = 1;
  s.CoolantWordChoice = 1, s.ArcCentreForm = 2;
  s.AuxDeviceChoice = 1;
  s.WorkOffsetForm = 1, s.ProgramEndForm = 1;
}

// The programs of the hand-over stay empty: there are no Windows program
// paths to offer here, and the hand-over asks for a program that is missing.
void SetFilesAndWords(TNcSettings& s) {
  SetPathField(s.AutoNcOutputFile, FolderJoin(ProgramFolder, "Default.TAP"), "TRUV.PAR, Block 14: AutoNcOutputFile");
  SetPathField(s.HandOverFolder, WorkFolder, "TRUV.PAR, Block 14: HandOverFolder");
  s.UserExtension.Set("TXT");
  s.StartWords.Set(kFactoryStartWords);
  s.EndWords.Set("%");
}

// Each name is padded with blanks to its full 21 characters; slot 112 stays
// an empty string.
void SetControllerTable(TNcSettings& s) {
  for (int n = 0; n < kControllerSlots; ++n) {
    if (n < kControllerCount) {
      std::string name = kControllerNames[n];
      if (name.size() < size_t(kControllerNameLength)) name.resize(size_t(kControllerNameLength), ' ');
      s.ControllerNames[n].Set(name);
    }
    s.ControllerOptions[n] = DefaultControllerOptions(n);
  }
}

}  // namespace

std::string ControllerName(int controller) {
  if (controller < 0 || controller >= kControllerCount) return {};
  return kControllerNames[controller];
}

TNcSettings DefaultNcSettings() {
  TNcSettings s{};
  SetGeneralValues(s);
  SetFilesAndWords(s);
  SetControllerTable(s);
  return s;
}

void WriteNcSettingsDefaults() {
  const TNcSettings s = DefaultNcSettings();
  WriteParamBlock(kNcSettingsBlock, &s, int(sizeof s));
}

}  // namespace core
