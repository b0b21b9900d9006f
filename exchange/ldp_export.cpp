#include "exchange/ldp_export.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/path_records.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/vector_arrays.hpp"
#include "exchange/file_choice.hpp"
#include "ui/choice_menu.hpp"
#include "ui/file_dialog.hpp"
#include "ui/work_report.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr uint8_t kObjectEnd = 9, kLine = 10, kMove = 11, kPoint3D = 12;
constexpr int16_t kTextTooMany = 1290, kTextTitle = 2381, kTextEntry1 = 2383,
                  kTextEntry2 = 2384, kTextNoFolder = 2387, kTextInput = 1706;
constexpr int16_t kTextAsk[] = {120, 121, 122};
constexpr int kRememberedBlock = 51;
constexpr int32_t kTemplateColour = 8388608;
constexpr size_t kNamePiece = 10, kToolNameChars = 40, kNameField = 13, kMenuName = 49;
constexpr uint8_t kAnyFileKind = 0, kSaveMode = 1;
constexpr uint8_t kUsable = 0x11, kUnusable = 0x13, kNameEntry = 0x21;

// The characters of a name record (152, 153): a length byte at byte 1 and at
// most ten of the eleven bytes behind it.
std::string NamePiece(const TPathRecord& r) {
  uint8_t bytes[sizeof(TPathRecord)];
  std::memcpy(bytes, &r, sizeof bytes);
  const size_t n = std::min<size_t>(bytes[1], kNamePiece);
  return std::string(reinterpret_cast<const char*>(bytes + 2), n);
}

int32_t Bits(float z) {
  int32_t v;
  std::memcpy(&v, &z, sizeof v);
  return v;
}

int16_t RoundedInt16(float v) {
  return std::isfinite(v) ? int16_t(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f)) : int16_t(0);
}

TLdpObjectEntry TemplateEntry() {
  TLdpObjectEntry e{};
  e.name.length = 0;
  std::memset(e.name.text, ' ', sizeof e.name.text);
  e.colour = kTemplateColour;
  return e;
}

class TLdpPointPass {
 public:
  explicit TLdpPointPass(int16_t tools) {
    for (int16_t k = 0; k < tools; ++k) entries[size_t(k)] = TemplateEntry();
  }
  void Record(const TPathRecord& r);
  std::array<TLdpObjectEntry, kLdpMaxObjects> entries{};
  std::string points;
  int32_t count = 0;
  int16_t current = 0;

 private:
  TLdpObjectEntry* Current() { return current < kLdpMaxObjects ? &entries[size_t(current)] : nullptr; }
  void FillEntry();
  core::TToolRecord tool_{};
  std::string name_;
  int32_t colour_ = 0;
  TPathRecord previous_{kMove, 0, 0, 0};
  bool newObject_ = false;
};

void TLdpPointPass::Record(const TPathRecord& r) {
  TLdpObjectEntry* e = Current();
  switch (r.kind) {
    case kLine:
    case kMove:
    case kPoint3D:
      if (e && newObject_) e->firstPoint = count, e->pointCount = 0, e->pathLength = 0;
      newObject_ = false;
      points.append(reinterpret_cast<const char*>(&r), sizeof r);
      ++count;
      if (e) ++e->pointCount;
      if (e && r.kind != kMove) e->pathLength = e->pathLength + drawing::PointDistanceXY(previous_, r);
      previous_ = r;
      return;
    case kObjectEnd:
      if (e) {
        const core::TBox2D& a = core::WorkAreaBox;
        const float box[4] = {a.min.x, a.min.y, a.max.x, a.max.y};
        std::memcpy(e->box, box, sizeof box);
        std::memcpy(e->box2, box, sizeof box);
      }
      ++current;
      return;
    case 150: tool_.CuttingRadius = r.x, tool_.TipWidth = r.y, tool_.ConeAngle = r.z; return;
    case 151: tool_.CornerRadius = r.x, colour_ = Bits(r.z); return;
    case 152: name_ = NamePiece(r); return;
    case 153:
      name_ = (name_ + NamePiece(r)).substr(0, kToolNameChars);
      while (!name_.empty() && name_.back() == ' ') name_.pop_back();
      if (name_.size() < kToolNameChars) name_ += '\0';
      return;
    case 155: tool_.FeedZ = r.z; return;
    case 156: tool_.FeedXY = r.x, tool_.EngravingDepth = r.y, tool_.RetractHeight = r.z; return;
    case 157:
      tool_.SpindleSpeed = r.x, tool_.ToolLife = r.y, tool_.ToolNumber = RoundedInt16(r.z);
      FillEntry();
      newObject_ = true;
      return;
    default: return;
  }
}

void TLdpPointPass::FillEntry() {
  TLdpObjectEntry* e = Current();
  if (!e) return;
  e->diameter = tool_.CuttingRadius, e->tipWidth = tool_.TipWidth, e->cornerRadius = tool_.CornerRadius;
  e->feedXY = tool_.FeedXY, e->depth = tool_.EngravingDepth, e->retractHeight = tool_.RetractHeight;
  core::TToolRecord copy = tool_;
  e->cutWidth = drawing::ToolCutWidth(copy);
  e->spindleSpeed = tool_.SpindleSpeed, e->toolLife = tool_.ToolLife;
  std::memset(e->zero36, 0, sizeof e->zero36);
  e->coneAngle = RoundedInt16(tool_.ConeAngle);
  e->toolNumber = tool_.ToolNumber;
  e->name.Set(name_);
  e->colour = colour_;
  e->feedZ = RoundedInt16(tool_.FeedZ * 1000);
}

std::string FileNameField(const std::string& ldpFile) {
  std::string folder, name, ext;
  core::SplitPathComponents(ldpFile, folder, name, ext);
  std::string own = (name + ext).substr(0, kNameField);
  uint8_t field[kNameField + 1];
  std::memset(field, ' ', sizeof field);
  field[0] = uint8_t(own.size());
  std::memcpy(field + 1, own.data(), own.size());
  return std::string(reinterpret_cast<const char*>(field), sizeof field);
}

template <typename T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string Trimmed(int16_t n, int16_t len) { return core::LanguageText(n, int16_t(-len)); }

}  // namespace

TLdpResult WriteLdpFile(const std::string& pathFile, const std::string& ldpFile) {
  if (ldpFile.empty() || core::FileSizeByName(pathFile) <= 0) return TLdpResult::Nothing;
  // The preparation for outside machines rewrites its file: the user's path
  // stays as it is and the copy is prepared.
  const std::string work = drawing::WorkFilePath(core::kLdpExportWorkFile);
  std::vector<TPathRecord> records;
  if (!core::CopyWholeFile(pathFile, work) || !drawing::ConvertVectorFileForLg1(work, true, 1.0f) ||
      !drawing::SetLg1ObjectHeaders(work) || !drawing::LoadPathRecords(work, records)) {
    core::DeleteFileIfPresent(work);
    ShowExportWriteError();
    return TLdpResult::WriteFailed;
  }
  core::DeleteFileIfPresent(work);
  int32_t tools = 0, ends = 0;
  for (const TPathRecord& r : records) tools += r.kind == 150, ends += r.kind == kObjectEnd;
  // The entry table holds 100 objects: more tools or more object ends than
  // that would be cut off or written past it.
  if (tools > kLdpMaxObjects || ends > kLdpMaxObjects) {
    core::ShowWarning(Trimmed(kTextTooMany, 39));
    return TLdpResult::TooManyObjects;
  }
  TLdpHeader header{};
  header.title.Set("LDRIVER-Projekt-Datei");
  header.one1 = header.one2 = 1;
  header.tools1 = header.tools2 = int16_t(tools);
  TLdpPointPass pass{int16_t(tools)};
  for (const TPathRecord& r : records) pass.Record(r);
  TLdpProgramBlock program{};
  program.name.Set("TRUV");
  std::string out;
  Put(out, header);
  out += FileNameField(ldpFile);
  Put(out, pass.count);
  out += pass.points;
  Put(out, program);
  for (int32_t k = 0; k < tools; ++k) Put(out, pass.entries[size_t(k)]);
  for (int16_t k = 0; k <= pass.current; ++k) Put(out, k);
  if (!core::WriteWholeFile(ldpFile, out)) {
    ShowExportWriteError();
    return TLdpResult::WriteFailed;
  }
  return TLdpResult::Written;
}

bool LdpPathUsable(const std::string& name) {
  return !name.empty() && core::FolderExists(core::PathComponent(name, 'D'));
}

void ExportLdpWithDialog(const std::string& pathFile) {
  const std::string name = ChooseExchangeFile(".LDP", kAnyFileKind, true);
  if (!name.empty()) WriteLdpFile(pathFile, name);
}

void SetLdpExportPath(std::string& remembered) {
  const std::string folder = core::PathComponent(remembered, 'D');
  std::string name;
  ui::RunFileDialog(folder, ".LDP", kAnyFileKind, kSaveMode, name);
  remembered = name;
  if (!LdpPathUsable(remembered)) {
    remembered = folder;
    return;
  }
  core::PathString<255> field{};
  if (core::SetPathField(field, remembered, "TRUV.PAR, Block " + std::to_string(kRememberedBlock)))
    core::WriteParamBlock(kRememberedBlock, &field, int(sizeof field));
}

void ExportLdpToRememberedPath(const std::string& pathFile, std::string& remembered) {
  if (!LdpPathUsable(remembered)) {
    core::ShowWarning(Trimmed(kTextNoFolder, 39));
    SetLdpExportPath(remembered);
    if (!LdpPathUsable(remembered)) return;
  }
  if (!core::FileExists(remembered)) {
    WriteLdpFile(pathFile, remembered);
    return;
  }
  std::string question;
  for (const int16_t n : kTextAsk) question += (question.empty() ? "" : "\r\n") + Trimmed(n, 19);
  if (core::AskYesNo(question.substr(0, 255))) WriteLdpFile(pathFile, remembered);
  else ui::NoteNothingWritten();
}

void ExportLdpMenu(const std::string& pathFile) {
  core::PathString<255> field{};
  core::ReadParamBlock(kRememberedBlock, &field, int(sizeof field));
  std::string remembered = field.Get();
  ui::TChoiceNoteLines notes{};
  notes[0] = Trimmed(kTextTitle, 29), notes[1] = Trimmed(kTextEntry1, 29);
  for (;;) {
    ui::TChoiceMenu menu;
    menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
    menu.pictureName = "LANG", menu.pictureWidth = 142, menu.pictureHeight = 50;
    menu.noteLines = &notes;
    menu.title = Trimmed(kTextTitle, 29);
    menu.entries[0] = Trimmed(kTextEntry1, 29), menu.pictureKeys[0] = "LANGIcon";
    const bool usable = LdpPathUsable(remembered);
    menu.entries[1] = Trimmed(kTextEntry2, 29), menu.pictureKeys[1] = "FilterLANG";
    menu.attributes[1] = usable ? kUsable : kUnusable;
    menu.entries[2] = usable ? remembered.substr(0, kMenuName) : "LDP " + Trimmed(kTextInput, 20);
    menu.pictureKeys[2] = "FilterLANG", menu.attributes[2] = kNameEntry;
    ui::RunChoiceMenu(menu);
    switch (menu.selection) {
      case 1: ExportLdpWithDialog(pathFile); break;
      case 2: ExportLdpToRememberedPath(pathFile, remembered); break;
      case 3: SetLdpExportPath(remembered); break;
      default: break;
    }
    if (menu.selection < 3) return;
  }
}

}  // namespace exchange
