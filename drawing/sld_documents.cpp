/*
 * Writes and reads .SLD documents, which are one byte image: a text-lines head and the text lines,
 * then layer records, each layer led by a pen record carrying its number in x, then aux lines,
 * tools, frame and a property text. The section offsets are stored in the head. Writing builds the
 * whole image in memory and writes it in a single call. Reading checks the offsets against the
 * version, repairs old heads and resolves missing fonts with the user, remembering substitutions
 * for the rest of that load. It then writes the text-lines file and appends records to the layer
 * files. The save, open, import, export and recent-list commands sit on top, with optional hooks
 * in DocumentPeers and DocumentDialogs.
 */
#include "drawing/sld_documents.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/work_backup.hpp"
#include "core/program_hooks.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/title_line.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "drawing/engraving_fonts.hpp"
#include "drawing/layer_count.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/selection.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/view_zoom.hpp"
#include "drawing/work_files.hpp"
#include "drawing/work_view.hpp"
#include "platform/files.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

// Null entries fall back to PickFont and AskStopLoad.
TDocumentDialogs DocumentDialogs{};

namespace {

constexpr float kTitleVersion = 7036.0f;
constexpr int64_t kHead = core::kTextLinesHeadSize;
constexpr int64_t kRecord = sizeof(core::TPathRecord);
// One tool per layer number from 0 to kMaxLayerNumber.
constexpr int kMaxDocumentTools = core::kMaxLayerNumber + 1;
// The frame needs 40 bytes to be written and a 4-byte section to be read back.
constexpr int64_t kMinFrameBytes = 40, kMinFrameSection = 4;
// A font file must be larger than this to be usable.
constexpr int32_t kFontHeaderBytes = 1661;
// Applied only to kinds 10 to 12 while reading.
constexpr float kCoordinateLimit = 1000000.0f;
// A record of this kind is not a drawing element: its x holds the layer that the following records
// belong to.
constexpr uint8_t kPenKind = 128;
// Index in param block 0; the value 1 there lets empty document tools overwrite the table.
constexpr int kToolFlagByte = 103;
constexpr int16_t kTextSaveAs = 606, kTextSave = 739, kTextOpen = 598, kTextWriteError = 8, kTextOldVersion1 = 1625,
                  kTextOldVersion2 = 1626, kTextLayersRaised1 = 1513, kTextLayersRaised2 = 1514,
                  kTextFontNotFound = 1809, kQuestionStop = 29;
constexpr uint8_t kModeDrawing = 2;

using TRecentList = std::array<core::PathString<255>, kRecentDocuments>;
// The list is read from and written to the recent-documents param block by sizeof, so its size is
// fixed here.
static_assert(sizeof(TRecentList) == 2560);

// A missing font name and the font chosen for it; later lines with the same missing name are
// switched without asking.
struct TFontSubstitution {
  std::string missing, chosen;
};
std::vector<TFontSubstitution> gSubstitutions;
// Exists only while LoadSldDocument resolves fonts; InCatalogue reports false at any other time.
std::unique_ptr<TFontCatalogue> gCatalogue;

std::string Text(int16_t n) { return core::LanguageText(n, -39); }

// Case-insensitive comparison by toupper on each byte; lengths must match.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool HasExtension(const std::string& name, std::string_view ext) { return SameText(core::UpperFileExtension(name), ext); }

std::string BlockPath(int block) {
  core::PathString<255> s{};
  core::ReadParamBlock(block, &s, int(sizeof s));
  return s.Get();
}

// The param block is written back only when SetPathField accepts the path.
void SetBlockPath(int block, const std::string& path, const char* field) {
  core::PathString<255> s{};
  core::ReadParamBlock(block, &s, int(sizeof s));
  if (core::SetPathField(s, path, field)) core::WriteParamBlock(block, &s, int(sizeof s));
}

// Only these kinds are written to a document and read back; any other layer record is dropped both
// ways.
bool KeptKind(uint8_t k) {
  return k == 1 || (k >= 5 && k <= 7) || (k >= 9 && k <= 12) || k == 17 || k == 18 || k == 27 || k == 131 ||
         k == 132 || (k >= 150 && k <= 158);
}

// Raw bytes of the value in memory layout, so the file layout follows the struct layout.
template <typename T>
void Append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// memcpy copes with any alignment; callers keep offset plus size inside bytes.
template <typename T>
T At(std::string_view bytes, int64_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A failed read gives an empty string, which every caller treats as a missing file.
std::string ReadFileBytes(const std::string& name) {
  std::string bytes;
  if (platform::ReadWholeFile(name, bytes) != 0) bytes.clear();
  return bytes;
}

// ---- Writing ---------------------------------------------------------------------------

// The lines of "VS01.TMP" with a text, 160 bytes each; their number.
int32_t AppendTextLines(std::string& out) {
  // Only each line's TTextParams is appended, and lines that ClampTextLength refuses are skipped.
  // A truncated file ends the loop, so the count returned can be below the head's.
  const std::string vs = ReadFileBytes(TextLinesFileName());
  if (int64_t(vs.size()) < kHead) return 0;
  const auto fileHead = At<core::TTextLinesHead>(vs, 0);
  int32_t written = 0;
  for (int32_t k = 0; k < fileHead.lineCount; ++k) {
    const int64_t at = kHead + int64_t(k) * core::kTextLineSize;
    if (at + core::kTextLineSize > int64_t(vs.size())) break;
    auto params = At<core::TTextParams>(vs, at);
    if (!ClampTextLength(params.text)) continue;
    Append(out, params);
    ++written;
  }
  return written;
}

// Layers 0 to LayerCount, both ends included.
int64_t DrawingLayerRecords() {
  int64_t total = 0;
  for (int16_t n = 0; n <= LayerCount; ++n) total += PathFileRecords(LayerFileName(n));
  return total;
}

// The pen record comes first even if no record of the layer is kept. A kind 11 record with z at
// most -1000 is reported to CollectPropertyNumber before it is copied.
void AppendLayer(std::string& out, int16_t n, const std::string& bytes) {
  Append(out, core::TPathRecord{kPenKind, float(n), 0.0f, 0.0f});
  const int64_t count = int64_t(bytes.size()) / kRecord;
  for (int64_t i = 0; i < count; ++i) {
    const auto r = At<core::TPathRecord>(bytes, i * kRecord);
    if (!KeptKind(r.kind)) continue;
    if (r.kind == 11 && r.z <= -1000.0f) core::CallHook(DocumentPeers.CollectPropertyNumber, r.z);
    out.append(bytes, size_t(i * kRecord), size_t(kRecord));
  }
}

void AppendLayerData(std::string& out) {
  // Under two records in all layers the layer section stays empty.
  if (DrawingLayerRecords() < 2) return;
  for (int16_t n = 0; n <= LayerCount; ++n) {
    const std::string bytes = ReadFileBytes(LayerFileName(n));
    // A layer file under one record gets no pen record either.
    if (int64_t(bytes.size()) >= kRecord) AppendLayer(out, n, bytes);
  }
}

// At most count bytes; a shorter block appends fewer, and the offsets that follow come from the
// real size.
void AppendBlock(std::string& out, int block, size_t count) {
  std::vector<char> bytes(size_t(core::ParamBlockSize(block)));
  core::ReadParamBlock(block, bytes.data(), int(bytes.size()));
  out.append(bytes.data(), std::min(count, bytes.size()));
}

// A frame under 40 bytes writes nothing and zeros the work area's kind in the head; otherwise only
// whole records are copied.
void AppendFrame(std::string& out, core::TTextLinesHead& head) {
  const std::string frame = ReadFileBytes(WorkFilePath(kFrameFileName));
  if (int64_t(frame.size()) < kMinFrameBytes) {
    head.workArea.min.kind = 0;
    return;
  }
  out.append(frame, 0, frame.size() / size_t(kRecord) * size_t(kRecord));
}

// Auxiliary lines, tools, frame and property texts (only for mode 2 and
// above), each section's offset in the head.
void AppendSettingsSections(std::string& out, core::TTextLinesHead& head, int16_t mode) {
  // Offsets are recorded in every mode; at mode 1 or below they are all equal, so each section is
  // empty.
  const bool all = mode > 1;
  head.sectionOffsets[1] = int32_t(out.size());
  if (all) AppendBlock(out, 1, size_t(kAuxLinesBytes));
  head.sectionOffsets[2] = int32_t(out.size());
  if (all) AppendBlock(out, core::kToolTableBlock, size_t(LayerCount + 1) * size_t(kDocumentToolBytes));
  head.sectionOffsets[3] = int32_t(out.size());
  if (all) AppendFrame(out, head);
  head.documentValues[0] = int32_t(out.size());
  if (all && DocumentPeers.PropertySectionText != nullptr) out += DocumentPeers.PropertySectionText();
  head.documentValues[1] = int32_t(out.size());
  // The unused slots get the start of the property text.
  for (int i = 2; i < 16; ++i) head.documentValues[i] = head.documentValues[0];
}

// Clamping the margin bits to 7 also changes the global LayoutMargins.
core::TTextLinesHead CurrentDocumentHead() {
  core::TTextLinesHead head = core::TextLinesHead;
  head.workArea = core::WorkAreaBox;
  const core::TBox2D& m = core::LayoutMargins;
  head.leftMargin = m.min.x, head.topMargin = m.max.y;
  head.rightMargin = m.max.x, head.bottomMargin = m.min.y;
  if (core::LayoutMargins.min.kind > 7) core::LayoutMargins.min.kind = 7;
  head.workAreaBits = core::LayoutMargins.min.kind;
  head.version = kDocumentVersion;
  head.lineCount = 0;
  return head;
}

// The head's space is reserved as zeros and overwritten at the end, once every offset is known.
// Text lines go in only above mode 2; a path file under 2 bytes or an empty name adds no layer
// data.
bool WriteDocumentBytes(const std::string& vectorFile, int16_t mode, std::string& out) {
  core::TTextLinesHead head = CurrentDocumentHead();
  out.assign(size_t(kHead), '\0');
  if (mode > 2) head.lineCount = int16_t(AppendTextLines(out));
  head.sectionOffsets[0] = int32_t(out.size());
  if (mode == kWritePathFile || mode == kWritePathFileAll) {
    const std::string bytes = vectorFile.empty() ? std::string() : ReadFileBytes(WorkFilePath(vectorFile));
    if (bytes.size() >= 2) out += bytes;
  } else if (mode == kWriteEverything) {
    AppendLayerData(out);
  }
  AppendSettingsSections(out, head, mode);
  std::memcpy(out.data(), &head, sizeof head);
  // The offsets are 32-bit: a document beyond 2 GiB could not name its sections.
  return out.size() <= size_t(INT32_MAX);
}

}  // namespace

// The property collection runs only while the image is built; the file is written after the
// collection has ended.
bool WriteSldDocument(const std::string& vectorFile, const std::string& target, int16_t mode) {
  core::CallHook(DocumentPeers.BeginPropertyCollection);
  std::string out;
  const bool fits = WriteDocumentBytes(vectorFile, mode, out);
  core::CallHook(DocumentPeers.EndPropertyCollection);
  if (!fits || !core::WriteWholeFile(target, out)) {
    // This box reports the failed write; the code is cleared so that the
    // command's own report does not show a second one.
    core::ShowErrorText(kTextWriteError);
    core::IoErrorCode = 0;
    return false;
  }
  return true;
}

// ---- Checking --------------------------------------------------------------------------

namespace {

// Offsets must not decrease, must start no earlier than the head's end and end no later than the
// length; {500, 400} fails.
bool OffsetsInOrder(const std::vector<int64_t>& offsets, int64_t length) {
  int64_t last = kHead;
  for (int64_t o : offsets) {
    if (o < last || o > length) return false;
    last = o;
  }
  return true;
}

// Version 4 has three offsets, with frame and properties at the end of the file. Versions 5 to 10
// have all six. Any other version keeps only the layer offset, the other sections are empty at the
// end, and versions 11 to 20 are flagged for a warning.
bool PlaceSections(const core::TTextLinesHead& h, TDocumentLayout& d) {
  const int64_t L = d.length;
  const int64_t o77 = h.sectionOffsets[0], o81 = h.sectionOffsets[1], o85 = h.sectionOffsets[2],
                o89 = h.sectionOffsets[3], o97 = h.documentValues[0], o101 = h.documentValues[1];
  d.layers = o77;
  if (d.version == 4) {
    d.auxLines = o81, d.tools = o85, d.frame = L, d.properties = L, d.propertiesEnd = L;
    return OffsetsInOrder({o77, o81, o85}, L);
  }
  if (d.version >= 5 && d.version <= 10) {
    d.auxLines = o81, d.tools = o85, d.frame = o89, d.properties = o97, d.propertiesEnd = o101;
    return OffsetsInOrder({o77, o81, o85, o89, o97, o101}, L);
  }
  d.oldVersionWarning = d.version >= 11 && d.version <= 20;
  d.auxLines = d.tools = d.frame = d.properties = d.propertiesEnd = L;
  return OffsetsInOrder({o77}, L);
}

}  // namespace

// A negative line count is refused; a large one is capped by the bytes between the head and the
// layers, so reading the lines stays inside the file.
bool CheckDocumentLayout(std::string_view bytes, TDocumentLayout& d) {
  d = {};
  d.length = int64_t(bytes.size());
  if (d.length < kHead) return false;
  const auto h = At<core::TTextLinesHead>(bytes, 0);
  d.version = h.version;
  d.lines = kHead;
  if (!PlaceSections(h, d) || h.lineCount < 0) return false;
  d.lineCount = int32_t(std::min<int64_t>(h.lineCount, (d.layers - kHead) / core::kTextParamsSize));
  return true;
}

// ---- Fonts -------------------------------------------------------------------------------

namespace {

bool InCatalogue(const std::string& name) {
  if (gCatalogue == nullptr) return false;
  for (const core::ShortString<12>& n : gCatalogue->names) {
    if (SameText(n.Get(), name)) return true;
  }
  return false;
}

// The name before the first dot must hold a non-space, the font must be in the catalogue, and its
// file in the program folder must be larger than the header.
bool FontUsable(const std::string& name) {
  const std::string base = name.substr(0, name.find('.'));
  if (base.find_first_not_of(' ') == std::string::npos || !InCatalogue(name)) return false;
  return core::FileByteSize(core::FolderJoin(core::ProgramFolder, name)) > kFontHeaderBytes;
}

const TFontSubstitution* Substitution(const std::string& name) {
  for (const TFontSubstitution& s : gSubstitutions) {
    if (SameText(s.missing, name)) return &s;
  }
  return nullptr;
}

// Line width in characters is the view width over 8, less 1, within 1 to 100: a 640-pixel view
// gives 79.
void ShowMissingFont(const std::string& name, const std::string& lineText) {
  const int width = std::clamp((core::ViewWindow.right - core::ViewWindow.left) / 8 - 1, 1, 100);
  ui::WriteInfoLine(0, lineText.substr(0, size_t(width)), 15, 0);
  ui::WriteInfoLine(1, "Font \"" + name + "\" " + Text(kTextFontNotFound), 15, 12);
  ui::BeepBySetting(100);
}

bool AskStopLoad() { return core::AskYesNoByNumber(kQuestionStop); }

}  // namespace

// Loops until the font is usable or substituted. An empty pick asks whether to stop: yes returns
// false, no asks again. A picked font is remembered, while room lasts, and checked on the next
// turn, so an unusable pick leads to another question. A remembered substitute is taken without
// that check.
bool ResolveDocumentFont(core::ShortString<12>& font, const std::string& lineText) {
  bool shown = false;
  bool accepted = true;
  for (;;) {
    const std::string name = font.Get();
    if (FontUsable(name)) break;
    if (const TFontSubstitution* s = Substitution(name)) {
      font.Set(s->chosen);
      break;
    }
    ShowMissingFont(name, lineText);
    shown = true;
    std::string choice = name;
    (DocumentDialogs.PickFont != nullptr ? DocumentDialogs.PickFont : PickFont)(choice, "");
    if (choice.empty()) {
      if ((DocumentDialogs.AskStop != nullptr ? DocumentDialogs.AskStop : AskStopLoad)()) {
        accepted = false;
        break;
      }
      continue;
    }
    if (int(gSubstitutions.size()) < kMaxFontSubstitutions) gSubstitutions.push_back({name, choice});
    font.Set(choice);
  }
  // The info area is reset only when a question was shown.
  if (shown) ui::ResetInfoArea();
  return accepted;
}

// ---- Reading -----------------------------------------------------------------------------

namespace {

bool Finite(float v) { return std::isfinite(v); }

// Uses the original version throughout: versions outside 4 to 10 become 3 with word space 1, and
// version 4 also gets word space 1. Before version 9 the note lines are converted, each capped at
// 50 bytes.
void FixOldHead(core::TTextLinesHead& h) {
  const uint8_t v = h.version;
  if (v == 4 || v < 4 || v > 10) h.wordSpaceFactor = 1.0f;
  if (v >= 4 && v <= 7) h.textDefault169 = 3.0f;
  if (v < 4 || v > 10) h.version = 3;
  if (v < 9) {
    for (auto& line : h.noteLines) {
      std::string s(reinterpret_cast<const char*>(line + 1), std::min<size_t>(line[0], 50));
      core::ConvertDosText(s);
      line[0] = uint8_t(std::min<size_t>(s.size(), 50));
      std::memcpy(line + 1, s.data(), line[0]);
    }
  }
}

// lineCount is already capped by CheckDocumentLayout, so each read stays inside bytes.
std::vector<core::TTextParams> DocumentLines(std::string_view bytes, const TDocumentLayout& d) {
  std::vector<core::TTextParams> lines;
  for (int32_t k = 0; k < d.lineCount; ++k) lines.push_back(At<core::TTextParams>(bytes, kHead + int64_t(k) * 160));
  // A document of one empty line is a document without lines.
  if (lines.size() == 1 && TextParamsEmptyOrInvalid(lines[0])) lines.clear();
  return lines;
}

// Clamped to 0 to kMaxTextLines, so a damaged head gives no negative count.
int32_t CurrentLineCount() {
  core::TTextLinesHead head{};
  ReadTextLinesHeader(head);
  return std::clamp<int32_t>(head.lineCount, 0, core::kMaxTextLines);
}

// The lines whose fonts were resolved; false when the user stopped.
bool ResolveFonts(std::vector<core::TTextParams>& lines) {
  // On a refusal only the lines before the refused one are kept.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!ResolveDocumentFont(lines[i].font, lines[i].text.Get())) {
      lines.resize(i);
      return false;
    }
  }
  return true;
}

// Each line is written as its params followed by a cleared placement.
void AppendLines(std::string& vs, const std::vector<core::TTextParams>& lines) {
  core::TTextPlacement placement;
  ClearTextPlacement(placement);
  for (const core::TTextParams& p : lines) {
    Append(vs, p);
    Append(vs, placement);
  }
}

// Replaces the whole file with the head and the new lines.
bool WriteNewTextLines(core::TTextLinesHead head, const std::vector<core::TTextParams>& lines) {
  head.lineCount = int16_t(lines.size());
  std::string vs;
  Append(vs, head);
  AppendLines(vs, lines);
  return core::WriteWholeFile(TextLinesFileName(), vs);
}

// The current head stays: an import only adds lines.
bool AppendImportedTextLines(const std::vector<core::TTextParams>& lines) {
  core::TTextLinesHead head{};
  ReadTextLinesHeader(head);
  const int32_t count = CurrentLineCount();
  std::string vs = ReadFileBytes(TextLinesFileName());
  vs.resize(size_t(kHead + int64_t(count) * core::kTextLineSize), '\0');
  head.lineCount = int16_t(count + int32_t(lines.size()));
  std::memcpy(vs.data(), &head, sizeof head);
  AppendLines(vs, lines);
  core::TextLinesHead = head;
  return core::WriteWholeFile(TextLinesFileName(), vs);
}

bool FiniteBox(const core::TBox2D& b) { return Finite(b.min.x) && Finite(b.min.y) && Finite(b.max.x) && Finite(b.max.y); }

// Non-finite values leave the current work area or margins as they are. Heads before version 7 get
// margin bits 7; later ones are capped at 7.
void RestoreWorkArea(const core::TTextLinesHead& h) {
  if (FiniteBox(h.workArea)) core::WorkAreaBox = h.workArea;
  core::TBox2D& m = core::LayoutMargins;
  if (Finite(h.leftMargin) && Finite(h.rightMargin) && Finite(h.topMargin) && Finite(h.bottomMargin)) {
    m.min.x = h.leftMargin, m.max.y = h.topMargin, m.max.x = h.rightMargin, m.min.y = h.bottomMargin;
  }
  m.min.kind = h.version < 7 ? 7 : std::min<uint8_t>(h.workAreaBits, 7);
  SaveWorkAreaSettings();
}

// ---- Layer data ----

struct TLayerReader {
  // Layer that the next records go to; a pen record changes it.
  int16_t current = 0;
  bool warned = false;
  bool import = false;
  // Records collected per layer slot and appended once per layer at the end.
  std::vector<std::string> added = std::vector<std::string>(size_t(kLayerSlots));
};

// Non-finite x is ignored. 3.4 rounds to 3; a negative layer becomes 0; exactly kMaxLayerNumber
// becomes one less, and anything above it is ignored. The layer count is raised to fit, with the
// warning shown once.
void SwitchPen(TLayerReader& r, float x) {
  if (!Finite(x)) return;
  const long n = std::lround(std::clamp(x, -1.0e6f, 1.0e6f));
  if (n == r.current || n > core::kMaxLayerNumber) return;
  r.current = n < 0 ? 0 : n == core::kMaxLayerNumber ? int16_t(n - 1) : int16_t(n);
  if (LayerCount >= r.current) return;
  RaiseLayerCount(int16_t(r.current + 1));
  if (!r.warned) core::ShowWarning(Text(kTextLayersRaised1) + "\r\n" + Text(kTextLayersRaised2));
  r.warned = true;
}

// Only kinds 10 to 12 are checked; each of their coordinates must be finite and below the limit in
// magnitude.
bool InRange(const core::TPathRecord& p) {
  const auto ok = [](float v) { return Finite(v) && std::fabs(v) < kCoordinateLimit; };
  return p.kind < 10 || p.kind > 12 || (ok(p.x) && ok(p.y) && ok(p.z));
}

void AppendToLayerFile(int16_t n, const std::string& bytes) {
  const std::string name = LayerFileName(n);
  core::WriteWholeFile(name, ReadFileBytes(name) + bytes);
}

// Records lie between the layer and aux-line offsets. An import starts in the active layer, so
// records before the first pen record land there; opening starts in layer 0.
void ReadSldLayerData(std::string_view bytes, const TDocumentLayout& d, bool import) {
  TLayerReader r;
  r.import = import;
  r.current = import ? int16_t(ActiveLayer) : 0;
  const int64_t count = (d.auxLines - d.layers) / kRecord;
  for (int64_t i = 0; i < count; ++i) {
    auto p = At<core::TPathRecord>(bytes, d.layers + i * kRecord);
    if (p.kind == kPenKind) {
      SwitchPen(r, p.x);
    } else if (KeptKind(p.kind) && InRange(p)) {
      if (import && p.kind == 11 && DocumentPeers.MapImportedPropertyNumber != nullptr) {
        DocumentPeers.MapImportedPropertyNumber(p);
      }
      Append(r.added[size_t(r.current)], p);
    }
  }
  for (int16_t n = 0; n < kLayerSlots; ++n) {
    if (!r.added[size_t(n)].empty()) AppendToLayerFile(n, r.added[size_t(n)]);
  }
}

// ---- Settings of a new document ----

bool EmptyTool(const core::TToolRecord& t) {
  return t.Name.length == 0 && t.EngravingDepth == 0 && t.TipWidth == 0 && t.ConeAngle == 0 && t.CornerRadius == 0 &&
         t.ToolNumber == 0;
}

// Entries go in by position, limited by the section size and one tool per layer number. Empty
// document tools leave the existing entry unless the flag byte is 1.
void ReadDocumentTools(std::string_view bytes, const TDocumentLayout& d) {
  const int64_t count = std::min<int64_t>((d.frame - d.tools) / kDocumentToolBytes, kMaxDocumentTools);
  if (count <= 0) return;
  auto table = std::make_unique<core::TToolTable>();
  core::ReadParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
  uint8_t block0[kToolFlagByte + 1] = {};
  core::ReadParamBlock(0, block0, int(sizeof block0));
  for (int64_t i = 0; i < count; ++i) {
    auto tool = At<core::TToolRecord>(bytes, d.tools + i * kDocumentToolBytes);
    if (block0[kToolFlagByte] != 1 && EmptyTool(tool)) continue;
    core::UpgradeToolRecord(tool);
    (*table)[size_t(i)] = tool;
  }
  core::WriteParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
}

// The aux lines are taken only when the whole block fits in the file; the frame is taken in whole
// records when its section has at least 4 bytes.
void ReadDocumentSettings(std::string_view bytes, const TDocumentLayout& d) {
  if (d.auxLines + kAuxLinesBytes <= d.length) core::WriteParamBlock(1, bytes.data() + d.auxLines, kAuxLinesBytes);
  ReadDocumentTools(bytes, d);
  const int64_t frameBytes = (d.properties - d.frame) / kRecord * kRecord;
  if (d.properties - d.frame >= kMinFrameSection) {
    core::WriteWholeFile(WorkFilePath(kFrameFileName), bytes.substr(size_t(d.frame), size_t(frameBytes)));
  }
}

// Fewer lines than the document names when they would not fit; said once.
void CapLines(std::vector<core::TTextParams>& lines, int32_t existing, int32_t named) {
  const size_t room = size_t(std::max(0, core::kMaxTextLines - existing));
  if (lines.size() > room) lines.resize(room);
  if (int32_t(lines.size()) < named && !(named == 1 && lines.empty())) {
    core::ShowWarning(Text(kTextLinesCutMessage) + " " + std::to_string(lines.size()));
  }
}

struct TLoadedDocument {
  std::string bytes;
  TDocumentLayout layout;
  core::TTextLinesHead head{};
  std::vector<core::TTextParams> lines;
};

// The head is repaired and validated before the lines are taken out; a damaged layout only warns
// and returns false.
bool ReadAndCheck(const std::string& name, TLoadedDocument& doc) {
  doc.bytes = ReadFileBytes(name);
  if (!CheckDocumentLayout(doc.bytes, doc.layout)) {
    core::ShowWarning(Text(kDocumentDamagedMessage) + "\r\n" + name);
    return false;
  }
  doc.head = At<core::TTextLinesHead>(doc.bytes, 0);
  FixOldHead(doc.head);
  ValidateTextHeaderNumber(doc.head);
  doc.lines = DocumentLines(doc.bytes, doc.layout);
  if (doc.layout.oldVersionWarning) core::ShowWarning(Text(kTextOldVersion1) + "\r\n" + Text(kTextOldVersion2));
  return true;
}

// The property section comes first and then the layer data, inside one collection bracket. The
// last byte index passed is propertiesEnd - 1. Aux lines, tools and frame are taken only when
// opening.
void LoadContents(const std::string& name, const TLoadedDocument& doc, bool import) {
  const TDocumentLayout& d = doc.layout;
  core::CallHook(DocumentPeers.BeginPropertyCollection);
  if (d.propertiesEnd > d.properties && DocumentPeers.ReadPropertySection != nullptr) {
    DocumentPeers.ReadPropertySection(name, d.properties, d.propertiesEnd - 1, import);
  }
  ReadSldLayerData(doc.bytes, d, import);
  core::CallHook(DocumentPeers.EndPropertyCollection);
  if (!import) ReadDocumentSettings(doc.bytes, d);
}

// The work area's kind is zeroed for versions before 5 or without a frame section. The work files
// are deleted before the head becomes the global one.
void StartNewDocument(TLoadedDocument& doc) {
  const TDocumentLayout& d = doc.layout;
  if (doc.head.version < 5 || d.properties - d.frame < kMinFrameSection) doc.head.workArea.min.kind = 0;
  DeleteWorkFiles(kWorkEverything);
  RestoreWorkArea(doc.head);
  core::TextLinesHead = doc.head;
}

}  // namespace

// For an open, a refusal in the font question returns before anything changes. For an import, the
// lines resolved before the refusal are still appended, but the layer data is not read.
bool LoadSldDocument(const std::string& name, uint8_t mode) {
  const bool import = (mode & kLoadImport) != 0;
  TLoadedDocument doc;
  if (!ReadAndCheck(name, doc)) return false;
  gSubstitutions.clear();
  gCatalogue = std::make_unique<TFontCatalogue>();
  ReadFontCatalogue(*gCatalogue);
  CapLines(doc.lines, import ? CurrentLineCount() : 0, doc.head.lineCount);
  const bool resolved = ResolveFonts(doc.lines);
  gCatalogue.reset();
  // A new drawing replaces the current one only when the whole document is
  // taken: stopping in the font question leaves the current drawing alone.
  if (!resolved && !import) return false;
  ClearTextPlacement(core::TextPlacement);
  if (!import) StartNewDocument(doc);
  const bool linesWritten = import ? AppendImportedTextLines(doc.lines) : WriteNewTextLines(doc.head, doc.lines);
  // The global count follows the lines actually written, which can be fewer than the head named.
  if (!import) core::TextLinesHead.lineCount = int16_t(doc.lines.size());
  if (!resolved || !linesWritten) return false;
  LoadContents(name, doc, import);
  return true;
}

// ---- Commands ----------------------------------------------------------------------------

namespace {

bool UsableDocumentName(const std::string& name) {
  if (name.empty() || !HasExtension(name, ".SLD")) return false;
  return !core::FolderOfPath(name).empty() && !core::FileBaseName(name).empty();
}

// Only an extension after the last slash is replaced: "x.txt" gives "x.SLD", while "a.b/c" gives
// "a.b/c.SLD".
std::string WithSldExtension(const std::string& name) {
  if (name.empty()) return name;
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? name.substr(0, dot) : name) + ".SLD";
}

// Starts from the current name or, failing that, the start folder. A cancelled dialog returns
// empty; otherwise the name, which need not exist yet, goes into the recent list and its folder
// and name into the param blocks.
std::string AskDocumentName(const std::string& current) {
  ui::WriteInfoLine(0, Text(kTextSaveAs), 15, 0);
  std::string chosen = WithSldExtension(current);
  const std::string start = ui::UserFilesStartFolder(BlockPath(kDocumentFolderBlock));
  if (chosen.empty()) chosen = start;
  ui::RunFileDialog(start, ".SLD", 0, 1, chosen);
  if (chosen.empty()) return chosen;
  AddRecentDocument(chosen, false);
  SetBlockPath(kDocumentFolderBlock, core::FolderOfPath(chosen), "document folder");
  SetBlockPath(kDocumentNameBlock, chosen, "document name");
  return chosen;
}

void FinishSave() {
  ui::WaitMouseRelease();
  ui::ResetInfoArea();
  ui::CheckEscCancel();
}

// What a new drawing would throw away besides the tool paths: a relief,
// the drawing layers, the text lines.
bool OtherWorkPresent() {
  const std::string relief =
      WorkFilePath(core::UndoHooks.ReliefWorkName != nullptr ? core::UndoHooks.ReliefWorkName() : "RELAR0.TMR");
  return core::FileByteSize(relief) > kReliefHeaderBytes || AnyLayerFileHasData(0) || TextLinesPresent();
}

// A new drawing throws the computed tool paths, the relief, the drawing
// and its texts away: only when there are none or the user agrees.
bool MayStartNewDrawing() {
  if (LayerKindHasData(1) && !core::AskYesNoByNumber(kDeleteToolPathsQuestion)) return false;
  return !OtherWorkPresent() || core::AskYesNoByNumber(kDiscardWorkQuestion);
}

}  // namespace

// Merges the selection into its layer so selected elements are saved too. Mode 1 always asks for a
// name, as does a stored name without folder, base name or the .SLD extension. Parameters are
// reloaded and saved whether the write succeeded or not.
bool SaveDocument(uint8_t mode) {
  MergeSelection(CurrentLayerFileName());
  if (!TextLinesPresent() && !AnyLayerFileHasData(0)) return false;
  std::string name = BlockPath(kDocumentNameBlock);
  if (mode == 1 || !UsableDocumentName(name)) name = AskDocumentName(name);
  if (name.empty()) {
    FinishSave();
    return false;
  }
  MergeSelection(CurrentLayerFileName());
  UpdateCurrentLayerCount();
  core::UpdateMainWindowTitle(kTitleVersion);
  if (mode == 0) ui::WriteInfoLine(0, Text(kTextSave), 15, 0);
  const bool saved = WriteSldDocument("", name, kWriteEverything);
  LoadTextParams();
  core::SaveParamFile();
  if (mode == 0) core::SleepMs(200);
  FinishSave();
  return saved;
}

// Opening asks before discarding work; an import skips that. A file that is not .SLD goes to
// ReadObjectFile, and without that hook nothing loads.
bool LoadDocumentFile(const std::string& name, uint8_t mode) {
  if ((mode & kLoadImport) == 0 && !MayStartNewDrawing()) return false;
  bool loaded = false;
  if (HasExtension(name, ".SLD")) {
    loaded = LoadSldDocument(name, mode);
  } else if (DocumentPeers.ReadObjectFile != nullptr) {
    // A refused file leaves the drawing, and the name it was saved under.
    ClearTextNote();
    loaded = DocumentPeers.ReadObjectFile(name, 5);
  }
  if (!loaded) return false;
  SetBlockPath(kDocumentNameBlock, name, "document name");
  core::UpdateMainWindowTitle(kTitleVersion);
  LoadTextParams();
  core::SaveParamFile();
  return true;
}

// The folder is remembered even for an empty file. The selection is cleared before loading, and
// the layer counts and zoom are refreshed after any attempt that got that far.
void OpenOrImportDocument(uint16_t mode) {
  ui::WriteInfoLine(0, Text(kTextOpen), 15, 0);
  std::string name;
  ui::RunFileDialog(ui::UserFilesStartFolder(BlockPath(kDocumentFolderBlock)), ".SLD", 4, 0, name);
  if (name.empty()) {
    ui::RefreshInfoArea();
    return;
  }
  SetBlockPath(kDocumentFolderBlock, core::FolderOfPath(name), "document folder");
  if (core::FileByteSize(name) <= 0) {
    ShowNothingTaken();  // an empty file: nothing to open or import
    ui::RefreshInfoArea();
    return;
  }
  AddRecentDocument(name, true);
  ClearSelection();
  if ((mode & kLoadImport) == 0) {
    LoadDocumentFile(name, 0);
  } else {
    if (HasExtension(name, ".SLD")) LoadSldDocument(name, kLoadImport);
    else if (DocumentPeers.ReadObjectFile != nullptr) DocumentPeers.ReadObjectFile(name, 4);
    core::DeleteFileIfPresent(WorkFilePath(core::kLdpWorkFile));
  }
  CountLayerRecords();
  ZoomToExtents("", kModeDrawing);
}

// A vector file under 2 records is not exported and no dialog is shown.
void ExportSldDocument(const std::string& vectorFile, int16_t mode) {
  if (PathFileRecords(WorkFilePath(vectorFile)) < 2) return;
  std::string target;
  ui::RunFileDialog(ui::UserFilesStartFolder(BlockPath(kExportFolderBlock)), ".SLD", 0, 1, target);
  if (target.empty()) return;
  SetBlockPath(kExportFolderBlock, core::FolderOfPath(target), "export folder");
  // The save dialog's note field carries the document's four note lines.
  WriteSldDocument(vectorFile, target, mode);
}

// ---- Recent list -------------------------------------------------------------------------

void AddRecentDocument(const std::string& name, bool mustExist) {
  // Only .SLD, .LG1 and .V2R names are kept. The name's old slot, or else the first empty one, or
  // else the last, is removed; entries above it shift down and the name goes first: adding B to
  // [A, B, C] gives [B, A, C].
  if (!HasExtension(name, ".SLD") && !HasExtension(name, ".LG1") && !HasExtension(name, ".V2R")) return;
  if (mustExist && !platform::FileExists(name)) return;
  TRecentList list{};
  core::ReadParamBlock(kRecentDocumentsBlock, &list, int(sizeof list));
  int last = kRecentDocuments - 1;
  for (int i = 0; i < kRecentDocuments; ++i) {
    if (list[size_t(i)].Get() == name || list[size_t(i)].length == 0) {
      last = i;
      break;
    }
  }
  core::PathString<255> entry{};
  if (!core::SetPathField(entry, name, "recent document")) return;
  for (int i = last; i > 0; --i) list[size_t(i)] = list[size_t(i - 1)];
  list[0] = entry;
  core::WriteParamBlock(kRecentDocumentsBlock, &list, int(sizeof list));
}

// An index outside the list gives an empty name.
std::string RecentDocument(int index) {
  if (index < 0 || index >= kRecentDocuments) return {};
  TRecentList list{};
  core::ReadParamBlock(kRecentDocumentsBlock, &list, int(sizeof list));
  return list[size_t(index)].Get();
}

// Clears the hooks, the substitutions and any catalogue left from a load.
void ResetSldDocumentsState() {
  DocumentPeers = {};
  DocumentDialogs = {};
  gSubstitutions.clear();
  gCatalogue.reset();
}

}  // namespace drawing
