#include "core/sounds.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "platform/backend.hpp"
#include "platform/files.hpp"

namespace core {

std::string LastSoundAlias;

namespace {

// "CAD/CAM für Fräs-/Graviermaschinen" with ü and ä in the DOS code page.
constexpr const char kSubtitle[] = "CAD/CAM f\x81r Fr\x84s-/Graviermaschinen";
constexpr int16_t kTextSubtitle = 4720;
constexpr const char kVersion[] = "Ver.: 7.036.0 251211";

// Played files stay known by their alias, as an opened device would: a
// replay plays the file the alias was opened with first.
struct TOpenedSound {
  std::string alias, path;
};
std::vector<TOpenedSound> gOpened;

// The clock's time when this run started; the settings block's "this run"
// field is only brought into the total at the exit, so the run's own time
// is measured from here.
uint32_t gStartTick = 0;
bool gStartMarked = false;

const std::string* PathOfAlias(const std::string& alias) {
  for (const auto& s : gOpened)
    if (s.alias == alias) return &s.path;
  return nullptr;
}

std::string TwoDigits(int32_t v) {
  std::string s = std::to_string(v);
  if (s.size() < 2) s.insert(s.begin(), '0');
  return s;
}

}  // namespace

bool OpenAndPlaySound(const std::string& file, const std::string& alias) {
  const std::string path = platform::ResolveExistingPath(FolderJoin(FolderJoin(WorkFolder, "VMedia"), file));
  if (alias.empty() || !platform::FileExists(path)) return false;
  LastSoundAlias = alias;
  const std::string* opened = PathOfAlias(alias);
  if (opened == nullptr) gOpened.push_back({alias, path});
  platform::Host().PlayWav(opened != nullptr ? *opened : path);
  return true;
}

bool ReplaySound() {
  const std::string* path = PathOfAlias(LastSoundAlias);
  if (LastSoundAlias.empty() || path == nullptr) return false;
  platform::Host().PlayWav(*path);
  return true;
}

bool StopSound() {
  if (LastSoundAlias.empty()) return false;
  platform::Host().StopSound();
  return true;
}

bool PlaySoundById(int16_t id) {
  switch (id) {
    case 10: return OpenAndPlaySound("StartAuf.wav", "Mid10");
    case 20: return OpenAndPlaySound("InfoSFT.wav", "Mid20");
    case 21: return OpenAndPlaySound("InfoFanfare.wav", "Mid21");
    case 30: return OpenAndPlaySound("EndeBYE.wav", "Mid30");
    case 0: return ReplaySound();
    case -1: return StopSound();
    default: return false;
  }
}

// In the session's language (the NC header's text); the program's own
// words before any text set is open.
std::string ProgramSubtitleText() {
  const std::string text = LanguageText(kTextSubtitle, -39);
  return text.empty() ? std::string(kSubtitle) : text;
}

std::string ProgramTitleText() { return EditionName() + " - " + ProgramSubtitleText(); }

std::string VersionText() { return kVersion; }

std::string ElapsedTimeText(int32_t seconds) {
  seconds = std::max(seconds, 0);  // a damaged settings block must not show a negative time
  const int32_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  return std::to_string(h) + "h : " + TwoDigits(m) + "min : " + TwoDigits(s) + "sec";
}

void MarkProgramStart() {
  gStartTick = TickCountMs();
  gStartMarked = true;
}

int32_t ProgramRunSeconds() {
  if (!gStartMarked) return 0;
  return int32_t((TickCountMs() - gStartTick) / 1000);
}

void RunningTimeLines(std::string& line1, std::string& line2) {
  uint8_t block0[56];
  ReadParamBlock(0, block0, int(sizeof block0));
  int32_t totalS = 0;
  std::memcpy(&totalS, block0 + 52, 4);
  const int32_t runS = ProgramRunSeconds();
  const int64_t total = std::clamp<int64_t>(int64_t(runS) + std::max(totalS, 0), 0, INT32_MAX);
  line1 = LanguageText(3019, -29) + ": " + ElapsedTimeText(runS);
  line2 = LanguageText(3020, -39) + ": " + ElapsedTimeText(int32_t(total));
}

void ResetSoundsState() {
  LastSoundAlias.clear();
  gOpened.clear();
  gStartTick = 0;
  gStartMarked = false;
}

}  // namespace core
