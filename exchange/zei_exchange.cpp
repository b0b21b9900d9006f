/*
 * Exchanges drawings with ZEI character files, kept as numbered series stemNN plus an extension,
 * each file holding one glyph slot. Export writes either the whole path file as one series, or
 * each object as its own series tagged with a layer letter. Import of a project takes a name of
 * the form letter, two digits, extension. It first checks every series of the seven letters, then
 * renders each series present into a work file. That work file is framed as one layer object and
 * appended to the target. The loaded character file is shared state, so it is freed before and
 * after each import.
 */
#include "exchange/zei_exchange.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/record_channels.hpp"
#include "core/string_helpers.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "core/work_file_names.hpp"
#include "drawing/character_files.hpp"
#include "drawing/character_view.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "platform/files.hpp"
#include "ui/file_dialog.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_background.hpp"
#include "ui/view_transform.hpp"

namespace exchange {
namespace {

using core::TPathRecord;
constexpr uint8_t kAnyFileKind = 0;
constexpr uint8_t kDrawingMode = 2;
constexpr int16_t kTextBadName = 3, kInfoBackground = 261, kInfoText = 274;
constexpr size_t kFileStemChars = 6, kObjectStemChars = 5;
// The order in which project series are checked and imported. Each series present takes the next
// counter in this order.
constexpr char kProjectLetters[] = "SA54321";
constexpr uint8_t kObjectEnd = 9, kObjectLayer = 7;
constexpr int16_t kTextDamaged = 6212, kTextLayerKept = 6202;

// Header z fields carry integers as raw bits, so these casts reinterpret the bits and do not
// convert the value.
float IntBits(int32_t v) { return std::bit_cast<float>(v); }
int32_t BitsOf(float v) { return std::bit_cast<int32_t>(v); }

// Also cuts after a drive colon, so "C:NAME" yields "NAME".
size_t NamePartStart(const std::string& name) {
  const size_t cut = name.find_last_of("/\\:");
  return cut == std::string::npos ? 0 : cut + 1;
}

// Numbers below 10 get a leading zero: stem "AB" and 3 give "AB03.ZEI", and 12 gives "AB12.ZEI".
std::string SeriesFileName(const std::string& stem, int number, const std::string& extension = ".ZEI") {
  return stem + (number < 10 ? "0" : "") + std::to_string(number) + extension;
}

// The chosen name stands for the series: once the series is written whole,
// a file of that name which is not one of its files goes. Before that it
// stays, so that a failed export leaves every old file as it was.
void DropChosenFile(const std::string& chosen, const std::vector<std::string>& written) {
  if (std::find(written.begin(), written.end(), chosen) == written.end()) core::DeleteFileIfExists(chosen);
}

// A number of 0 adds no names.
void AddSeriesNames(std::vector<std::string>& names, const std::string& stem, uint8_t number) {
  for (int n = 1; n <= number; ++n) names.push_back(SeriesFileName(stem, n));
}

void ShowLastFile(const std::string& stem, uint8_t number) {
  ui::GridText(1, 2, SeriesFileName(stem, number) + "  ", kInfoBackground, kInfoText, false);
}

// The page buffer is held only while the glyph is rendered into the channel.
void RenderSlot(int16_t channel, int slot) {
  const drawing::TPageBufferUse buffer;
  drawing::RenderCharacterGlyph(channel, slot, false, 0, 0, 1, 1, 0, 0, 0, uint8_t(core::ArcResolution), 1);
}

// The tool every project object carries, in the colour of its series.
core::TToolRecord ProjectTool(int16_t counter) {
  core::TToolRecord tool{};
  core::InitToolRecord(tool, drawing::CurrentLayerColor());
  tool.Name.Set("ZEI Projekt");
  // Clears every depth, angle and radius field except the cutting radius set next.
  tool.EngravingDepth = tool.RetractHeight = tool.TipWidth = tool.ConeAngle = tool.CornerRadius = 0;
  tool.CuttingRadius = 2.0f;
  tool.FeedXY = 2.0f, tool.FeedZ = 1.0f, tool.SpindleSpeed = 0, tool.ToolLife = 0;
  tool.ToolNumber = 1;
  tool.ColorNumber = int16_t(ui::LayerColor(counter));
  return tool;
}

// A character file whose glyph records do not hold together (other bytes
// than a character file) is refused before anything is appended.
void ShowDamaged() {
  core::ShowWarning(core::LanguageText(kTextDamaged, -39) + "\r\n" + core::LanguageText(kTextLayerKept, -39));
}

// Every file of the series holds the drawing's slot whole.
bool SeriesWhole(const std::string& stem, const std::string& extension) {
  // Stops at the first missing number, so numbering must run on without gaps. A series without
  // file 01 counts as whole. Each load replaces the current character file.
  for (int number = 1; number <= 99; ++number) {
    const std::string name = SeriesFileName(stem, number, extension);
    if (!platform::FileExists(name)) break;
    drawing::LoadCharacterFile(name);
    if (!drawing::ZeiGlyphWhole(drawing::kZeiExportSlot)) return false;
  }
  return true;
}

// One series read into one layer object at the end of the target; false
// when a file could not be written. A series that draws nothing adds no
// object (drew stays false).
bool ImportZeiSeries(const std::string& stem, const std::string& extension,
                     int16_t counter, const std::string& target, bool& drew) {
  // The work file receives the header without its last record, then the glyph records of every
  // series file in turn.
  const std::string work = drawing::WorkFilePath(core::kSelectionWorkFile);
  drawing::TObjectHeader header;
  BuildZeiProjectHeader(counter, header);
  {
    drawing::TChannel out;
    if (!out.Open(work, core::kChannelPathNew, core::kAccessReadWrite)) return false;
    // The header's last record is held back and pushed after the glyph records, so the object ends
    // with it.
    if (!out.Write(header.data(), drawing::kObjectHeaderRecords - 1)) return false;
    for (int number = 1; number <= 99; ++number) {
      const std::string name = SeriesFileName(stem, number, extension);
      if (!platform::FileExists(name)) break;
      drawing::LoadCharacterFile(name);
      ui::GridText(1, 2, "Import " + name + "  ", kInfoBackground, kInfoText, false);
      core::SetDrawMode(13, drawing::CurrentLayerColor());
      RenderSlot(out.id(), drawing::kZeiExportSlot);
    }
  }
  // The channel was closed at the end of the block above before the work file is read back.
  std::vector<TPathRecord> object;
  if (!drawing::LoadPathRecords(work, object) || object.size() < size_t(drawing::kObjectHeaderRecords - 1))
    return false;
  float lo[2] = {0, 0}, hi[2] = {0, 0}, deepest = 0;
  bool any = false;
  // Bounds and the deepest z take only records of kinds 10 to 12; header records and other kinds
  // are skipped.
  for (size_t i = drawing::kObjectHeaderRecords - 1; i < object.size(); ++i) {
    const TPathRecord r = object[i];
    if (r.kind < 10 || r.kind > 12) continue;
    const float x = r.x, y = r.y, z = r.z;
    if (!any) lo[0] = hi[0] = x, lo[1] = hi[1] = y, deepest = z;
    lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y), hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
    deepest = std::max(deepest, z);
    any = true;
  }
  // Returns true with drew left false. The work file is then not appended to the target.
  if (!any) return true;
  drew = true;
  object.push_back(header[drawing::kObjectHeaderRecords - 1]);
  // The record count, including the pushed last record, is stored as integer bits in the first
  // header record's z.
  object[0].x = lo[0], object[0].y = lo[1], object[0].z = IntBits(int32_t(object.size()));
  object[1].x = hi[0], object[1].y = hi[1], object[1].z = lo[0];
  object[3].y = lo[1];
  object[10].y = deepest;
  // The patched object replaces the work file, which is then appended whole to the target.
  const std::string bytes(reinterpret_cast<const char*>(object.data()), object.size() * sizeof(TPathRecord));
  return core::WriteWholeFile(work, bytes) && core::AppendWholeFile(work, target);
}

}  // namespace

// Keeps the folder, drops everything from the last dot of the name part, and cuts the rest to
// length. "C:\X\DRAWINGS.ZEI" with 6 gives "C:\X\DRAWIN".
std::string ZeiSeriesStem(const std::string& chosen, size_t length) {
  const size_t start = NamePartStart(chosen);
  std::string part = chosen.substr(start);
  const size_t dot = part.rfind('.');
  if (dot != std::string::npos) part.resize(dot);
  part.resize(std::min(part.size(), length));
  return chosen.substr(0, start) + part;
}

char ZeiLayerLetter(int32_t layer) {
  // Layer 0 gives '1', layer 10 gives 'A', layer 11 gives 'S'. A negative layer or one of 35 or
  // more gives 'Z'.
  constexpr char kLetters[] = "1234567890ASBCDEFGHIJKLMNOPQRTUVWXY";
  return layer >= 0 && layer < int32_t(sizeof kLetters - 1) ? kLetters[layer] : 'Z';
}

// The last seven characters must be a project letter (any case), two digits, a dot and three more
// characters. For "C:\P\PLANS01.ZEI" the stem is "C:\P\PLAN" and the extension ".ZEI". The digits
// are dropped, since series files are numbered from 01.
bool SplitZeiProjectName(const std::string& chosen, std::string& stem, std::string& extension) {
  const size_t part = chosen.size() - NamePartStart(chosen);
  if (part < 7) return false;
  const size_t at = chosen.size() - 7;
  const char letter = char(std::toupper(static_cast<unsigned char>(chosen[at])));
  const auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(chosen[i])) != 0; };
  if (std::string_view(kProjectLetters).find(letter) == std::string_view::npos || !digit(at + 1) ||
      !digit(at + 2) || chosen[at + 3] != '.')
    return false;
  stem = chosen.substr(0, at);
  extension = chosen.substr(at + 3);
  return true;
}

void BuildZeiProjectHeader(int16_t counter, drawing::TObjectHeader& header) {
  const core::TToolRecord tool = ProjectTool(counter);
  drawing::BuildObjectHeader(counter, tool, header, 0.0f);
  header[3].x = float(counter);
  // Only the low 16 bits take the counter; the upper bits set by BuildObjectHeader are kept.
  header[3].z = IntBits((BitsOf(header[3].z) & ~0xFFFF) | (counter & 0xFFFF));
  header[5].z = IntBits(core::RgbOfColorNumber(int16_t(counter % 16)));
  header[11].z = float(counter + 1);
}

void ExportZeiFile(const std::string& pathFile) {
  // A path file of at most one record is not exported, and no dialog is shown.
  if (drawing::PathFileRecords(pathFile) <= 1) return;
  const std::string name = SelectZeiFile(true);
  if (name.empty()) return;
  std::string source = pathFile;
  if (!core::VectorFileHasPoints(pathFile)) {
    // When the path file is itself work file 2, the fitted arcs go to work file 3, so the fit
    // never writes over its input.
    const bool isWork = pathFile.substr(NamePartStart(pathFile)) == core::kPathWorkFile2;
    const char* fitted = isWork ? core::kPathWorkFile3 : core::kPathWorkFile2;
    source = FitExportArcs(pathFile, drawing::WorkFilePath(fitted), false);
  }
  const std::string stem = ZeiSeriesStem(name, kFileStemChars);
  uint8_t number = 1;
  bool error = false;
  // number comes back as the last file written and may be 0; error ends the export before the
  // chosen file is dropped.
  drawing::ExportVectorFileToZei(source, stem, number, error);
  if (error) return;
  if (number > 0) ShowLastFile(stem, number);
  std::vector<std::string> written;
  AddSeriesNames(written, stem, number);
  DropChosenFile(name, written);
}

// An object runs up to and including a kind-9 record. Its layer is the low 16 bits of its last
// kind-7 record, capped at LayerCount. The five-character stem plus the layer letter gives each
// series a six-character name.
void ExportZeiByObject(const std::string& pathFile) {
  std::vector<TPathRecord> path;
  if (drawing::PathFileRecords(pathFile) <= drawing::kObjectHeaderRecords || !drawing::LoadPathRecords(pathFile, path))
    return;
  const std::string name = SelectZeiFile(true);
  if (name.empty()) return;
  const std::string stem = ZeiSeriesStem(name, kObjectStemChars);
  const std::string work = drawing::WorkFilePath(core::kPathWorkFile3);
  std::vector<std::string> written;
  size_t at = 0;
  while (at < path.size()) {
    const size_t begin = at;
    int32_t layer = 0;
    for (; at < path.size(); ++at) {
      const TPathRecord r = path[at];
      if (r.kind == kObjectLayer) layer = std::min<int32_t>(BitsOf(r.z) & 0xFFFF, drawing::LayerCount);
      if (r.kind == kObjectEnd) {
        ++at;
        break;
      }
    }
    // A remainder shorter than an object header ends the export, though the files written before
    // it are kept.
    if (at - begin < size_t(drawing::kObjectHeaderRecords)) break;
    const std::string bytes(reinterpret_cast<const char*>(path.data() + begin), (at - begin) * sizeof(TPathRecord));
    // A failed write of the work file returns before the chosen file is dropped.
    if (!core::WriteWholeFile(work, bytes)) return;
    const std::string series = stem + ZeiLayerLetter(layer);
    uint8_t number = 1;
    bool error = false;
    drawing::ExportVectorFileToZei(work, series, number, error);
    if (error) return;
    if (number > 0) ShowLastFile(series, number);
    AddSeriesNames(written, series, number);
  }
  DropChosenFile(name, written);
}

// Every series is checked before the view is cleared, so a damaged project appends nothing.
// Returns true only when some series drew. A failed series stops the loop but keeps the objects
// already appended.
bool ImportZeiProjectNamed(const std::string& name, const std::string& targetPathFile) {
  drawing::FreeCharacterFile();
  std::string stem, extension;
  if (!SplitZeiProjectName(name, stem, extension)) return core::ShowErrorText(kTextBadName), false;
  for (const char letter : std::string_view(kProjectLetters)) {
    if (SeriesWhole(stem + letter, extension)) continue;
    drawing::FreeCharacterFile();
    ShowDamaged();
    return false;
  }
  ui::ClearView();
  int16_t counter = 0;
  bool drew = false, failed = false;
  for (const char letter : std::string_view(kProjectLetters)) {
    // A series without file 01 is skipped and takes no counter, so layer counters stay
    // consecutive.
    if (!platform::FileExists(SeriesFileName(stem + letter, 1, extension))) continue;
    bool series = false;
    if (!ImportZeiSeries(stem + letter, extension, counter, targetPathFile, series)) {
      failed = true;
      break;
    }
    drew = drew || series;
    ++counter;
  }
  drawing::FreeCharacterFile();
  // The "nothing taken" note appears only when nothing was drawn and no series failed.
  if (!drew && !failed) drawing::ShowNothingTaken();
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
  return drew;
}

void ImportZeiProject(const std::string& targetPathFile) {
  const std::string name = SelectZeiFile(false);
  if (name.empty()) return;
  ImportZeiProjectNamed(name, targetPathFile);
}

std::string SelectZeiFile(bool save) { return ChooseExchangeFile(".ZEI", kAnyFileKind, save); }

// Renders one picked glyph straight onto the end of the target path file.
void ImportZeiGlyph(const std::string& targetPathFile) {
  drawing::FreeCharacterFile();
  const std::string name = SelectZeiFile(false);
  if (name.empty()) return;
  drawing::LoadCharacterFile(name);
  // A file without one glyph (empty, cut before its table) offers nothing
  // to pick; one whose glyphs do not hold together (other bytes) is refused.
  bool any = false, whole = true;
  for (int slot = 0; slot < drawing::kZeiSlots; ++slot)
    any = any || drawing::ZeiGlyphDefined(slot), whole = whole && drawing::ZeiGlyphWhole(slot);
  if (!whole) {
    drawing::FreeCharacterFile();
    return ShowDamaged();
  }
  if (!any) {
    drawing::FreeCharacterFile();
    return drawing::ShowNothingTaken();
  }
  // 'A' is the preselected character. A code below kZeiFirstCode after the picker means nothing
  // was picked.
  int16_t code = 'A';
  drawing::PickCharacter(drawing::kCharacterSetZei, name, code);
  if (code < drawing::kZeiFirstCode) return;
  drawing::TChannel target;
  if (!target.Open(targetPathFile, core::kChannelPath, core::kAccessReadWrite)) return;
  core::SeekChannelEnd(target.id());
  core::SetDrawMode(13, drawing::CurrentLayerColor());
  {
    const drawing::TPageBufferUse buffer;
    // The slot is the picked code minus kZeiFirstCode.
    drawing::RenderCharacterGlyph(target.id(), code - drawing::kZeiFirstCode, false, 0, 0, 1, 1, 0, 0, 0,
                                  uint8_t(core::ArcResolution), 1);
  }
  target.Close();
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
}

}  // namespace exchange
