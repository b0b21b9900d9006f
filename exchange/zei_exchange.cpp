#include "exchange/zei_exchange.hpp"

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/record_channels.hpp"
#include "core/string_helpers.hpp"
#include "core/work_area.hpp"
#include "drawing/character_files.hpp"
#include "drawing/character_view.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/file_choice.hpp"
#include "ui/file_dialog.hpp"

namespace exchange {
namespace {

constexpr uint8_t kAnyFileKind = 0;
constexpr uint8_t kDrawingMode = 2;

}  // namespace

std::string SelectZeiFile(bool save) {
  const std::string name = ChooseExchangeFile(".ZEI", kAnyFileKind, save);
  if (save && !name.empty()) core::DeleteFileIfExists(name);
  return name;
}

void ImportZeiGlyph(const std::string& targetPathFile) {
  drawing::FreeCharacterFile();
  const std::string name = SelectZeiFile(false);
  if (name.empty()) return;
  drawing::LoadCharacterFile(name);
  int16_t code = 'A';
  drawing::PickCharacter(drawing::kCharacterSetZei, name, code);
  if (code < drawing::kZeiFirstCode) return;
  drawing::TChannel target;
  if (!target.Open(targetPathFile, core::kChannelPath, core::kAccessReadWrite)) return;
  core::SeekChannelEnd(target.id());
  core::SetDrawMode(13, drawing::CurrentLayerColor());
  {
    const drawing::TPageBufferUse buffer;
    drawing::RenderCharacterGlyph(target.id(), code - drawing::kZeiFirstCode, false, 0, 0, 1, 1, 0, 0, 0,
                                  uint8_t(core::ArcResolution), 1);
  }
  target.Close();
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
}

}  // namespace exchange
