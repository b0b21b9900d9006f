// Any bytes as the help file "V4HELP.TXT": the topic lookup, the include
// expansion, the tip's layout, the help window's preparation and painting,
// and the picture lines. No topic may hold more lines or longer lines than
// the buffers allow, and no size may leave its limits.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_files.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/main_window.hpp"
#include "core/program_folders.hpp"
#include "platform/backend.hpp"
#include "platform/canvas.hpp"
#include "ui/help_topics.hpp"
#include "ui/help_window.hpp"

namespace {

void CheckTopic(const ui::THelpTopic& t, int most) {
  if (t.lineCount < 0 || t.lineCount > most) std::abort();
  for (const std::string& line : t.lines)
    if (line.size() > size_t(ui::kHelpLineChars)) std::abort();
}

// The number of the first heading in the input, so that deep topics are reached.
int16_t FirstHeadingNumber(const uint8_t* data, size_t size) {
  const std::string s(reinterpret_cast<const char*>(data), size);
  const size_t at = s.find('#');
  int32_t n = 12;
  if (at != std::string::npos) ui::HelpLineNumber(s.substr(at, 6), n);
  return int16_t(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    // A wait that never runs out: the window's preparation polls the mouse.
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, "wait 2000000000\n"));
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    core::ViewWindow = {1, 0, 51, 460, 479};
    return fuzz_files::PrivateFolder("help_fuzz");
  }();
  core::ProgramFolder = core::WorkFolder = folder;
  fuzz_files::WriteFile(folder + "MENUREC.TXT", nullptr, 0);
  fuzz_files::WriteFile(folder + ui::kMainHelpFile, data, size);
  auto topic = std::make_unique<ui::THelpTopic>();
  for (int16_t n : {int16_t(12), FirstHeadingNumber(data, size)}) {
    ui::LookupMainHelpTopic(n, *topic);
    CheckTopic(*topic, ui::kHelpTopicMaxLines);
    ui::FindFullHelpTopic(n, *topic);
    CheckTopic(*topic, ui::kHelpTopicSlots);
    ui::THelpTipLayout tip;
    if (ui::LayoutHelpTip(*topic, tip) && (tip.lastRow > 40 || tip.lastRow < 1 || tip.width > core::ScreenMaxX - 8))
      std::abort();
    for (int16_t i = 0; i < topic->lineCount; ++i) {
      const ui::THelpPicture p = ui::ParseHelpPictureLine(topic->lines[size_t(i)]);
      if (p.width < 0 || p.width > 4096 || p.height < 0 || p.height > 4096) std::abort();
    }
    ui::PrepareHelpWindowData(topic->heading, topic->lineCount, topic->lines);
    const ui::THelpWindowGeometry g = ui::GetHelpWindowGeometry();
    if (g.clientHeight > 14 * 47 || g.clientWidth > core::ScreenMaxX + 14) std::abort();
    platform::Surface surface(200, 120, 0);
    platform::Canvas canvas(surface);
    platform::Canvas* kept = core::DrawDC;
    core::DrawDC = &canvas;
    ui::SetUpPaintDC();
    if (topic->lineCount <= 40) ui::PaintHelpWindowText();
    core::DrawDC = kept;
    ui::FreeHelpWindowData();
  }
  core::ResetCheckedFilesState();
  return 0;
}
