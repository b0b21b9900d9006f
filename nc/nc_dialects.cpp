// The profiles of the dialects built so far, and the writers of controller
// 0, "DIN / ISO": plain ISO G-code with "(" ")" comments, the user's start
// words and last line, incremental arc centres unless the settings ask for
// absolute ones (the arc forms of every dialect live with the arc writer).
#include "nc/nc_dialects.hpp"

#include <array>

#include "core/nc_settings.hpp"

#include "nc/nc_arc_moves.hpp"
#include "nc/nc_body_branches.hpp"
#include "nc/nc_feed_moves.hpp"
#include "nc/nc_infeed.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_program_frames.hpp"
#include "nc/nc_program_lines.hpp"
#include "nc/nc_rapids.hpp"
#include "nc/nc_tool_change.hpp"
#include "nc/nc_words.hpp"

namespace nc {

namespace {

constexpr uint8_t kHeaderTitleYes = 1;

void WriteDinIsoHeader(TPostProcessorContext& c) {
  if (RunControllerOptions(c).HeaderTitleChoice == kHeaderTitleYes) {
    WriteNcTextLine(c, CommentLine("(", NcTitleText(), ")").View());
    WriteNcTextLine(c, CommentLine("(", NcExportText(c), ")").View());
    WriteRotaryDiameterLine(c, "(", ")");
    WriteNcToolList(c, "(", ")", false);
  }
  const std::string startWords = c.Settings.StartWords.Get();
  if (!startWords.empty()) WriteNcLine(c, startWords);
  c.ActiveToolNumber = c.FirstToolNumber;
  c.ActiveSpindleSpeed = c.FirstToolSpindleSpeed;
  WriteNcLine(c, (NcToolCallWord(c) + ToolChangeMWord(c)).View());
  WriteNcLine(c, (NcSpindleWord(c) + " M3").View());
  WriteSafeMove(c, 2);
}

void WriteDinIsoSwitchOff(TPostProcessorContext& c) {
  WriteNcLine(c, "M9");
  WriteNcLine(c, "S0");
}

void WriteDinIsoClosing(TPostProcessorContext& c) {
  WriteNcLine(c, "M30");
  const std::string endWords = c.Settings.EndWords.Get();
  // A tape mark stands alone on its line: no block number in front of it.
  if (!endWords.empty() && endWords[0] == '%') WriteNcTextLine(c, endWords);
  else if (!endWords.empty()) WriteNcLine(c, endWords);
}

TNcDialect DinIsoDialect() {
  TNcDialect d;
  d.WriteHeader = WriteDinIsoHeader;
  d.WriteEndSwitchOff = WriteDinIsoSwitchOff;
  d.WriteEndClosing = WriteDinIsoClosing;
  d.toolChangeWordWhenToolsChange = " M6";  // LinuxCNC changes tools on M6 only
  return d;
}

using TProfiles = std::array<TNcDialect, core::kControllerCount>;

// Every controller starts from the plain profile, those of
// kDinIsoControllers from the DIN/ISO one; each area then sets what its
// controllers do differently.
TProfiles BuildProfiles() {
  TProfiles p{};
  for (const int n : kDinIsoControllers) p[size_t(n)] = DinIsoDialect();
  FillNumberProfiles(p.data(), int(p.size()));
  FillWordProfiles(p.data(), int(p.size()));
  FillRapidProfiles(p.data(), int(p.size()));
  FillToolChangeProfiles(p.data(), int(p.size()));
  FillInfeedProfiles(p.data(), int(p.size()));
  FillFeedProfiles(p.data(), int(p.size()));
  FillArcProfiles(p.data(), int(p.size()));
  FillBodyProfiles(p.data(), int(p.size()));
  FillProgramFrameProfiles(p.data(), int(p.size()));
  FillBlockNumberProfiles(p.data(), int(p.size()));
  return p;
}

const TProfiles kProfiles = BuildProfiles();

}  // namespace

const TNcDialect* DialectOf(int controller) {
  if (controller < 0 || controller >= core::kControllerCount) return nullptr;
  return &kProfiles[size_t(controller)];
}

bool DialectWritesPrograms(const TNcDialect& d) {
  return d.WriteHeader != nullptr && d.WriteToolChange != nullptr && d.AppendArcWords != nullptr &&
         d.WriteEndSwitchOff != nullptr && d.WriteEndClosing != nullptr;
}

}  // namespace nc
