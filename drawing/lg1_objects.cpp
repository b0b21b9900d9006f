/*
 * Builds the 13-record object headers that writers put around their drawing records, and exports a
 * path file as an LG1 object file. A channel writer calls BeginLayerObject to put the first 12
 * header records at the channel's position, writes its records, then EndLayerObject to patch the
 * box and count into the header at start and put the kind-9 record at end; CompleteObjectHeader
 * does the same patching for writers holding everything in memory. ExportLg1File copies the path
 * file to a scratch file, may convert it to 3D moves through TLg1Conversion, rewrites its headers
 * for the work area, copies it to the user's target and deletes it. Settings blocks 11, 21 and 71
 * keep the target folder, the pen answer and the depth options between runs.
 */
#include "drawing/lg1_objects.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/path_records.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "drawing/vector_arrays.hpp"
#include "platform/files.hpp"
#include "ui/file_dialog.hpp"
#include "ui/input_forms.hpp"
#include "ui/work_report.hpp"

namespace drawing {

namespace {

constexpr int kExportSettingsBlock = 21;
constexpr int kExportSettingsBytes = 560;
constexpr int kPenAnswerByte = 283;
constexpr int16_t kMsgRemovePenRecords = 2025, kMsgPenData = 2026;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kPenRecord = 128;
constexpr int kLg1FolderBlock = 11;
constexpr int kDepthOptionsBlock = 71;
constexpr uint8_t kLg1FileKind = 2, kSaveMode = 1;
constexpr int16_t kMsgDepthTitle = 3303, kMsgLiftMoves = 3301, kMsgLiftDistance = 3302;
constexpr uint16_t kMsgWriteError = 8;
constexpr int16_t kMsgNoRoom1 = 717, kMsgNoRoom2 = 718;
// A new header's box is inverted (minimum 100000, maximum -100000) until CompleteObjectHeader
// writes the real one.
constexpr float kEmptyBoxMin = 100000.0f, kEmptyBoxMax = -100000.0f;
// A tool name is split into two pieces of ten characters over records 152 and 153, so characters
// past the twentieth are not written.
constexpr size_t kNamePiece = 10;

#pragma pack(push, 1)
// Settings block 71: the 3D conversion of the LG1 export.
struct TLg1DepthOptions {
  uint8_t liftMoves;    // 1: moves lift to the lowest point minus the distance
  float liftDistance;   // mm
  uint8_t convert3D;    // 1: the export converts 3D paths
};
#pragma pack(pop)
// Block 71 is read and written whole with sizeof, so the packed layout must stay exactly six
// bytes.
static_assert(sizeof(TLg1DepthOptions) == 6);

core::TPathRecord Rec(uint8_t kind, float x, float y, float z) { return core::TPathRecord{kind, x, y, z}; }

// Carries an int32's bit pattern in a float field, as the headers do for counts, layer numbers and
// colours; memcpy keeps the bits unchanged.
float IntBits(int32_t v) {
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

// A string[11] in the 12 bytes after the kind: length 11, ten characters
// padded with blanks, a zero byte in place of the eleventh.
core::TPathRecord NameRecord(uint8_t kind, const std::string& name, size_t from) {
  // Byte 0 the kind, byte 1 the length 11, bytes 2..11 the piece, byte 12 zero; a start past the
  // name's end leaves ten blanks. A 17-character name gives 152 its first ten characters and 153
  // the last seven plus three blanks.
  uint8_t bytes[sizeof(core::TPathRecord)] = {kind, 11};
  std::memset(bytes + 2, ' ', kNamePiece);
  if (from < name.size()) std::memcpy(bytes + 2, name.data() + from, std::min(kNamePiece, name.size() - from));
  core::TPathRecord r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

// The yes/no form; true for yes. Any exit but Esc keeps the answer.
bool AskStripPenRecords() {
  // The whole 560-byte block is read so that writing it back keeps the other settings in it.
  uint8_t block[kExportSettingsBytes];
  core::ReadParamBlock(kExportSettingsBlock, block, kExportSettingsBytes);
  ui::TFormFields fields;
  ui::TFormField& f = fields[0];
  f.label = core::LanguageText(kMsgRemovePenRecords, -39);
  f.type = 'B';
  f.width = 5;
  f.value = block[kPenAnswerByte] != 0 ? 1.0f : 0.0f;
  f.minimum = 0.0f;
  f.maximum = 1.0f;
  ui::RunInputForm(core::LanguageText(kMsgPenData, -29), fields, 1);
  // The last form record's decimals hold the exit code; on Esc nothing is saved and no records are
  // removed.
  if (fields[ui::kFormRecords - 1].decimals == kExitCancelled) return false;
  block[kPenAnswerByte] = f.value >= 0.5f ? 1 : 0;
  core::WriteParamBlock(kExportSettingsBlock, block, kExportSettingsBytes);
  return block[kPenAnswerByte] != 0;
}

bool WriteRecordsAt(int16_t channel, int32_t at, const core::TPathRecord* records, uint16_t n) {
  core::SeekChannel(channel, at);
  uint16_t written = 0;
  // Success needs every one of the n records written, not just a write without error.
  return core::WriteRecordsFrom(channel, records, n, written) && written == n;
}

}  // namespace

void BuildObjectHeader(int16_t layer, const core::TToolRecord& tool, TObjectHeader& header, float value) {
  const std::string name = tool.Name.Get();
  // Index 0 holds the record count in z (1 until completed), index 3 the layer's bits in z, index
  // 5 the tool colour as an RGB int in z, and index 12 the closing kind 9.
  header = {
      Rec(1, kEmptyBoxMin, kEmptyBoxMin, IntBits(1)),
      Rec(5, kEmptyBoxMax, kEmptyBoxMax, 0.0f),
      Rec(6, 1.0f, 0.0f, 0.0f),
      Rec(7, 1.0f, 0.0f, IntBits(layer)),
      Rec(150, tool.CuttingRadius, tool.TipWidth, tool.ConeAngle),
      Rec(151, tool.CornerRadius, 0.0f, IntBits(core::RgbOfColorNumber(tool.ColorNumber))),
      NameRecord(152, name, 0),
      NameRecord(153, name, kNamePiece),
      Rec(154, 0.0f, 0.0f, 0.0f),
      Rec(155, value, 0.0f, tool.FeedZ),
      Rec(156, tool.FeedXY, tool.EngravingDepth, tool.RetractHeight),
      Rec(157, tool.SpindleSpeed, tool.ToolLife, float(tool.ToolNumber)),
      Rec(9, 0.0f, 0.0f, 0.0f),
  };
}

bool BeginLayerObject(int16_t layer, int16_t channel, const core::TToolRecord& tool, int32_t& start,
                      int32_t& position, TObjectHeader& header, float value) {
  // The channel number must lie in 1..kChannelCount.
  if (layer > LayerCount || channel <= 0 || channel > core::kChannelCount) return false;
  start = position = core::FileRecordPos(core::ChannelFiles[channel]);
  BuildObjectHeader(layer, tool, header, value);
  // Only 12 records: the kind 9 at index 12 waits for EndLayerObject, which alone knows where the
  // object ends.
  if (!WriteRecordsAt(channel, start, header.data(), kObjectHeaderRecords - 1)) return false;
  // Position now lies past the header where the drawing records go: start 40 gives position 52.
  position = start + kObjectHeaderRecords - 1;
  return true;
}

void CompleteObjectHeader(const core::TBox2D& box, TObjectHeader& header, int32_t end, int32_t start) {
  // The count spans header to closing record: start 40 and end 100 give 61. Record 5's z and
  // record 7's y also take the box minimum x and y.
  header[0].x = box.min.x, header[0].y = box.min.y, header[0].z = IntBits(end - start + 1);
  header[1].x = box.max.x, header[1].y = box.max.y, header[1].z = box.min.x;
  header[3].y = box.min.y;
}

bool EndLayerObject(int16_t channel, const core::TBox2D& box, TObjectHeader& header, int32_t end, int32_t start) {
  CompleteObjectHeader(box, header, end, start);
  // Only records 0..3 changed at start, so only they are written back before the kind 9 goes at
  // end.
  return WriteRecordsAt(channel, start, header.data(), 4) &&
         WriteRecordsAt(channel, end, &header[kObjectHeaderRecords - 1], 1);
}

bool SetLg1ObjectHeaders(const std::string& fileName) {
  std::vector<core::TPathRecord> records;
  if (!LoadPathRecords(fileName, records)) return false;
  const core::TBox2D& area = core::WorkAreaBox;
  ptrdiff_t open = -1;  // the kind-1 record waiting for its kind 9
  for (size_t i = 0; i < records.size(); ++i) {
    core::TPathRecord& r = records[i];
    switch (r.kind) {
      // Each kind 1 opens an object; a second kind 1 before any kind 9 replaces the open one, and
      // the earlier one keeps its old count.
      case 1: r.x = area.min.x, r.y = area.min.y, open = ptrdiff_t(i); break;
      case 5: r.x = area.max.x, r.y = area.max.y; break;
      case 9:
        // Counts from the kind 1 to this kind 9 inclusive: a kind 1 at 5 and a kind 9 at 30 give
        // 26. A kind 9 with no open kind 1 changes nothing.
        if (open >= 0) records[size_t(open)].z = IntBits(int32_t(ptrdiff_t(i) - open + 1));
        open = -1;
        break;
      case 151: r.y = 0.0f; break;
      case 155: r.x = 0.0f, r.y = 0.0f; break;
      default: break;
    }
  }
  return SavePathRecords(fileName, records);
}

void StripPenRecordsForLg1(const std::string& fileName) {
  if (!AskStripPenRecords()) return;
  TVectorArray arr;
  if (!LoadVectorArray(fileName, arr)) return;
  // Only the first count items are filtered; the kept records stay in order and count shrinks to
  // them.
  const auto end = std::remove_if(arr.items.begin(), arr.items.begin() + arr.count,
                                  [](const core::TPathRecord& r) { return r.kind == kPenRecord; });
  arr.count = int32_t(end - arr.items.begin());
  int32_t written = 0;
  SaveVectorArray(fileName, arr, written);
}

namespace {

// The conversion's walk over the records, one record at a time.
class TLg1Conversion {
 public:
  TLg1Conversion(bool liftMoves, float lowZ) : lift_(liftMoves), lowZ_(lowZ) {}
  void Take(core::TPathRecord r) {
    switch (r.kind) {
      case 10: Line(r); break;
      case 11: Move(r); break;
      case 27:
        // A Z-resetting start becomes a lifted kind-13 move at lowZ when lifting, otherwise a
        // plain kind-11 move at z 0.
        r.kind = lift_ ? 13 : 11, r.z = lift_ ? lowZ_ : 0.0f;
        Keep(r);
        break;
      // Pen records and kind 158 are dropped from the output.
      case 128: case 158: break;
      case 151: r.y = 0.0f, Keep(r); break;
      case 156:
        // A depth counts only inside a tool (right after its 155).
        if (previous_.kind != 155) break;
        // The depth applies to every later line until the next tool's 156; a 156 outside a tool is
        // dropped.
        depth_ = r.y;
        Keep(r);
        break;
      default: Keep(r); break;
    }
  }
  std::vector<core::TPathRecord>& out() { return out_; }

 private:
  void Keep(const core::TPathRecord& r) { out_.push_back(r), previous_ = r; }
  void Line(core::TPathRecord r) {
    // depth_ stays -1 until a tool's depth is seen, so lines before it keep kind 10.
    if (depth_ >= 0.0f) {
      // The plunge record is pushed without becoming previous_, so the cutting line follows it as
      // the previous kept record.
      if (previous_.kind == 11) out_.push_back(Rec(12, previous_.x, previous_.y, depth_));  // plunge
      r.kind = 12, r.z = depth_;
    }
    Keep(r);
  }
  void Move(core::TPathRecord r) {
    if (lift_) {
      // Every move but the first first lifts at the previous point to lowZ, then travels at lowZ.
      if (!firstMove_) out_.push_back(Rec(13, previous_.x, previous_.y, lowZ_));  // lift
      r.kind = 13, r.z = lowZ_;
      firstMove_ = false;
    }
    Keep(r);
  }

  bool lift_;
  float lowZ_;
  float depth_ = -1.0f;
  bool firstMove_ = true;
  // Starts as kind 0, so a 156 seen before any 155 is dropped and the first line gets no plunge.
  core::TPathRecord previous_{};
  std::vector<core::TPathRecord> out_;
};

bool AskLg1DepthOptions(TLg1DepthOptions& o) {
  ui::TFormFields fields;
  fields[0].label = core::LanguageText(kMsgLiftMoves, -39);
  fields[0].type = 'B', fields[0].width = 5, fields[0].value = o.liftMoves != 0 ? 1.0f : 0.0f;
  fields[0].minimum = 0.0f, fields[0].maximum = 1.0f;
  fields[1].label = core::LanguageText(kMsgLiftDistance, -39);
  fields[1].type = 'S', fields[1].width = 8, fields[1].decimals = 3;
  const float lift = o.liftDistance;  // a copy: the record is packed
  // The distance is shown clamped to 0..100, and a non-finite stored value as 0.
  fields[1].value = std::isfinite(lift) ? std::clamp(lift, 0.0f, 100.0f) : 0.0f;
  fields[1].minimum = 0.0f, fields[1].maximum = 100.0f;
  ui::RunInputForm(core::LanguageText(kMsgDepthTitle, -29), fields, 2);
  if (fields[ui::kFormRecords - 1].decimals == kExitCancelled) return false;
  o.liftMoves = fields[0].value >= 0.5f ? 1 : 0;
  o.liftDistance = fields[1].value;
  // The whole record is written back, so convert3D keeps the value read from block 71.
  core::WriteParamBlock(kDepthOptionsBlock, &o, int(sizeof o));
  return true;
}

std::string AskLg1Target() {
  core::PathString<255> folder{};
  core::ReadParamBlock(kLg1FolderBlock, &folder, int(sizeof folder));
  std::string target;
  ui::RunFileDialog(ui::UserFilesStartFolder(folder.Get()), ".LG1", kLg1FileKind, kSaveMode, target);
  // An empty target means the dialog was left without a file; the stored folder is then not
  // changed.
  if (target.empty()) return target;
  // The chosen folder is stored only when SetPathField accepts it.
  if (core::SetPathField(folder, core::PathComponent(target, 'D'), "TRUV.PAR, Block 11"))
    core::WriteParamBlock(kLg1FolderBlock, &folder, int(sizeof folder));
  return target;
}

// The export works on a copy in the work folder: the conversion, the pen
// question and the header rewrite change records, and the path file the
// user exports from must stay as it is.
constexpr const char* kLg1ScratchName = core::kLg1ExportWorkFile;

bool PrepareLg1Scratch(const std::string& scratch) {
  TLg1DepthOptions o{};
  core::ReadParamBlock(kDepthOptionsBlock, &o, int(sizeof o));
  // Conversion runs only when convert3D is exactly 1; the header rewrite always runs.
  if (o.convert3D == 1) {
    if (!AskLg1DepthOptions(o)) return false;
    if (!ConvertVectorFileForLg1(scratch, o.liftMoves != 0, o.liftDistance)) return false;
  }
  return SetLg1ObjectHeaders(scratch);
}

bool ReadRecordsAt(const std::string& name, std::vector<core::TPathRecord>& records, size_t n) {
  std::string bytes;
  if (platform::ReadWholeFile(name, bytes) != 0) return false;
  // Reads from the file's start and keeps at most n whole records; a short file gives fewer and a
  // trailing partial record is dropped.
  records.resize(std::min(n, bytes.size() / sizeof(core::TPathRecord)));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(core::TPathRecord));
  return true;
}

}  // namespace

bool ConvertVectorFileForLg1(const std::string& fileName, bool liftMoves, float liftDistance) {
  const uint8_t flags = core::VectorFileContentFlags(fileName);
  // Flags 0 leaves only the pen question, flags 2 leaves the file untouched, any other value goes
  // through the conversion.
  if (flags == 0) {
    StripPenRecordsForLg1(fileName);
    return true;
  }
  if (flags == 2) return true;  // tool records only
  float lowZ = 0.0f;
  // lowZ is the value the lifted moves and Z-resetting starts are given.
  core::LowestPointZOfVectorFile(fileName, lowZ, liftDistance);
  std::vector<core::TPathRecord> records;
  if (!LoadPathRecords(fileName, records)) return false;
  TLg1Conversion walk(liftMoves, lowZ);
  for (const core::TPathRecord& r : records) walk.Take(r);
  return SavePathRecords(fileName, walk.out());
}

namespace {

// The failed write's own box says it all: the code is cleared so that the
// caller's report of the command does not show a second one.
void ShowLg1WriteError() {
  core::ShowErrorText(kMsgWriteError);
  core::IoErrorCode = 0;
}

}  // namespace

bool CopyToTargetDrive(const std::string& source, const std::string& target) {
  const int64_t size = core::FileByteSize(source);
  std::string folder = core::FolderOfPath(target);
  const int64_t free = platform::FreeBytes(folder.empty() ? std::string(".") : folder);
  // Written beside the target and renamed: room for the whole file is
  // needed at once, so too little stops before anything is created.
  if (size < 0 || (free >= 0 && free < size)) {
    core::ShowWarning(core::LanguageText(kMsgNoRoom1, -39) + " " + std::to_string(std::max<int64_t>(size, 0) / 1024) +
                      " kByte\r\n" + core::LanguageText(kMsgNoRoom2, -39));
    return false;
  }
  if (core::CopyWholeFile(source, target)) return true;
  ShowLg1WriteError();
  return false;
}

void ExportLg1File(const std::string& fileName) {
  // Fewer than two records means nothing is exported and no question is asked.
  if (core::RecordCountOfFile(fileName) < 2) return;
  const std::string target = AskLg1Target();
  if (target.empty()) return;
  const std::string scratch = WorkFilePath(kLg1ScratchName);
  // The target is chosen before the scratch copy is made, so a failed copy stops after the dialog.
  if (!core::CopyWholeFile(fileName, scratch)) {
    ShowLg1WriteError();
    return;
  }
  if (PrepareLg1Scratch(scratch) && CopyToTargetDrive(scratch, target)) ui::NoteFileWritten(target);
  // The scratch file is deleted whether or not the export succeeded.
  core::DeleteFileIfPresent(scratch);
}

bool IsLg1ObjectFile(const std::string& fileName) {
  static constexpr uint8_t kHead[] = {1, 5, 6, 7, 150, 151, 152};
  std::vector<core::TPathRecord> r;
  if (!ReadRecordsAt(fileName, r, 12)) return false;
  // A leading kind-132 record shifts every start by one.
  const size_t skip = !r.empty() && r[0].kind == 132 ? 1 : 0;
  // With at most 12 records read and 7 kinds to match, the last start k = 4 plus the skip reaches
  // from 5, which still fits in 12.
  for (size_t k = 0; k <= 4; ++k) {
    const size_t from = k + skip;
    // Too few records for a match from this start means none from a later start either.
    if (from + std::size(kHead) > r.size()) break;
    bool match = true;
    for (size_t i = 0; i < std::size(kHead) && match; ++i) match = r[from + i].kind == kHead[i];
    if (match) return true;
  }
  return false;
}

}  // namespace drawing
