#include "core/work_backup.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/ram_files.hpp"
#include "core/system_helpers.hpp"
#include "core/text_lines_head.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"

namespace core {

std::unique_ptr<TUndoSlots> UndoSlots;
std::unique_ptr<TRedoSlots> RedoSlots;
std::string OverlayLayerFile = core::kGatheredWorkFile;
TUndoHooks UndoHooks;

namespace {

constexpr const char* kSelectionFile = core::kSelectionWorkFile;
constexpr const char* kPropertiesFile = core::kPropertiesWorkFile;
constexpr const char* kGatheredFile = core::kGatheredWorkFile;
constexpr const char* kDefaultReliefWork = "RELAR0.TMR";
// Texts of the catalogue, with the words used while no text file is open
// (the tests of this layer).
struct TOwnText {
  int16_t number;
  const char* fallback;
};
constexpr TOwnText kDiskFullText{6226, "Laufwerk voll - keine Datensicherung!"};
constexpr TOwnText kTooLittleStorageText{6227, "Too little storage capacity for data back-up."};
constexpr TOwnText kUndoUnavailableText{6228, "UnDo is not available!"};
constexpr TOwnText kRedoUnavailableText{6229, "ReDo is not available!"};

// Looking a text up leaves the file error state of the work as it was.
std::string Said(const TOwnText& t) {
  if (!LanguageTextFile.stream.IsOpen()) return t.fallback;
  const int32_t code = IoErrorCode;
  const int16_t state = FileErrorState;
  const std::string s = LanguageText(t.number, -39);
  IoErrorCode = code;
  FileErrorState = state;
  return s.empty() ? t.fallback : s;
}

constexpr int32_t kFreeSpaceLimit = 2147483647;
constexpr int32_t kFilePage = 65000;  // bytes of a work file moved into a slot at a time
// Sizes are stored as floats: up to 2^24 every whole number is exact, so a
// larger file is split into parts of at most this size.
constexpr int32_t kMaxPartBytes = 1 << 24;
constexpr int32_t kHeaderBytes = int32_t(sizeof(TPathRecord));
constexpr int32_t kWorkAreaBytes = int32_t(sizeof(TBox2D));
constexpr uint8_t kHeaderKind = 128;
constexpr int16_t kNumberTextLines = -2;
constexpr int16_t kNumberProperties = -3;
constexpr int16_t kNumberGathered = -4;  // flag 256 carries it too: parts are told apart by z
constexpr int16_t kNumberWorkArea = -4;
constexpr int16_t kInfoBackground = 261;
constexpr int16_t kInfoTextColor = 12;
constexpr int32_t kProbePage = 5000;  // records read at a time by the probes
constexpr int16_t kReliefChainDepth = 5;   // "RelSichU0".."RelSichU4", "RelSichR0".."RelSichR4"
constexpr size_t kChainLogLength = 16;

// Which store each undo point (and each redo point) belongs to, newest
// last: the drawing's slots or the relief's backup chain. UnDo and ReDo
// take the newest point of either.
constexpr uint8_t kDrawingChain = 'D', kReliefChain = 'R';
std::vector<uint8_t> undoChains, redoChains;

void NotePoint(uint8_t chain) {
  undoChains.push_back(chain);
  if (undoChains.size() > kChainLogLength) undoChains.erase(undoChains.begin());
  redoChains.clear();
}

// The store the next UnDo (ReDo) restores: the relief while it is shown.
uint8_t NextChain(const std::vector<uint8_t>& chains) {
  if (WorkMode == 1) return kReliefChain;
  return chains.empty() ? kDrawingChain : chains.back();
}

// A point restored moves from one side of the log to the other.
void MovePoint(std::vector<uint8_t>& from, std::vector<uint8_t>& to, uint8_t chain) {
  if (!from.empty()) from.pop_back();
  to.push_back(chain);
  if (to.size() > kChainLogLength) to.erase(to.begin());
}

// ---- Outside state through the hooks ------------------------------------------------

std::string InWorkFolder(const std::string& name) {
  return name.find('/') != std::string::npos ? name : FolderJoin(WorkFolder, name);
}

uint8_t LayerCountNow() { return UndoHooks.LayerCount != nullptr ? UndoHooks.LayerCount() : 0; }
uint8_t ActiveLayerNow() { return UndoHooks.ActiveLayer != nullptr ? UndoHooks.ActiveLayer() : 0; }
bool SelectionNow() { return UndoHooks.HasSelection != nullptr && UndoHooks.HasSelection(); }

std::string LayerFile(int16_t n) {
  if (UndoHooks.LayerFileName != nullptr) return UndoHooks.LayerFileName(n);
  return InWorkFolder("Layer" + std::to_string(n) + ".TMP");
}

int32_t LayerRecords(int16_t n) {
  if (UndoHooks.LayerRecordCount != nullptr) return UndoHooks.LayerRecordCount(n);
  return int32_t(FileByteSize(LayerFile(n)) / kHeaderBytes);
}

std::string ReliefWorkFile() {
  return InWorkFolder(UndoHooks.ReliefWorkName != nullptr ? UndoHooks.ReliefWorkName() : kDefaultReliefWork);
}

int16_t LimitLayer(int32_t n) { return int16_t(std::clamp<int32_t>(n, 0, LayerCountNow())); }

void InfoLine(int16_t line, const std::string& text) {
  if (UndoHooks.WriteInfoLine != nullptr) UndoHooks.WriteInfoLine(line, text, kInfoBackground, kInfoTextColor);
}

void Alert() {
  if (UndoHooks.AlertBeep != nullptr) {
    UndoHooks.AlertBeep();
  } else {
    PlayMessageBeep(0);
  }
}

void NotAvailable(const TOwnText& text) {
  InfoLine(1, Said(text));
  Alert();
}

// ---- Files ---------------------------------------------------------------------------

// Opens an existing work file for reading (checked set). A missing file is
// an empty one: nothing to open, nothing reported.
bool OpenForReading(TFile& f, const std::string& path, int32_t recordSize) {
  if (!FileNameExists(path)) return false;
  FileAssign(f, path);
  FileReset(f, recordSize, kAccessRead);
  return f.stream.IsOpen();
}

// Writes the bytes in place of the file through a temporary file in the same
// folder, flushed before the rename, so a failure leaves the old file whole.
bool WriteFileThroughTemp(const std::string& path, const void* data, int32_t size) {
  const int32_t before = IoErrorCode;
  IoErrorCode = 0;
  const std::string temp = path + "~";
  TFile f;
  FileAssign(f, temp);
  FileRewrite(f, 1);
  if (IoErrorCode == 0 && size > 0) {
    int32_t written = 0;
    FileBlockWriteLong(f, data, size, written);
  }
  if (IoErrorCode == 0) {
    if (const int err = f.stream.Sync(); err != 0) {
      SetPendingIOError(err);
      CheckIOResult();
      IoErrorCode = 1011;
      LogFileError(0, "\" -> Flush() " + temp);
    }
  }
  if (f.stream.IsOpen()) FileClose(f);
  if (IoErrorCode == 0) MoveFileReplacing(temp, path);
  const bool ok = IoErrorCode == 0;
  if (ok) {
    IoErrorCode = before;
  } else {
    DeleteFileIfPresent(temp);
  }
  return ok;
}

// ---- Slots ------------------------------------------------------------------------------

bool StoreRecord(TUndoSlot& slot, const TPathRecord& record) {
  return StoreSlotBytes(slot, &record, kHeaderBytes) == kHeaderBytes;
}

// Stores bytes at a position already written, leaving the write position.
void OverwriteSlotBytes(TUndoSlot& slot, int32_t position, const void* data, int32_t count) {
  const int32_t keep = slot.writePosition;
  slot.writePosition = position;
  StoreSlotBytes(slot, data, count);
  slot.writePosition = keep;
}

// Moves a slot into an empty one; a target that is not empty is a logical error.
void MoveUndoSlot(TUndoSlot& from, TUndoSlot& to) {
  if (!UndoSlotEmpty(to)) {
    from.error = kRamLogicalError;
    to.error = kRamLogicalError;
    ShowRamFileError(kRamLogicalError);
    return;
  }
  to.storedLength = from.storedLength;
  to.writePosition = from.writePosition;
  to.blocks = std::move(from.blocks);
  to.error = from.error;
  FreeUndoSlot(from);
}

// Makes room for a new undo point in slot 0; the oldest point is lost.
void PushUndoSlots() {
  TUndoSlots& s = *UndoSlots;
  FreeUndoSlot(s[kUndoSlotCount - 1]);
  for (int i = kUndoSlotCount - 2; i >= 0; --i) MoveUndoSlot(s[size_t(i)], s[size_t(i) + 1]);
}

void PushRedoSlots() {
  TRedoSlots& s = *RedoSlots;
  FreeUndoSlot(s[kRedoSlotCount - 1]);
  for (int i = kRedoSlotCount - 2; i >= 0; --i) MoveUndoSlot(s[size_t(i)], s[size_t(i) + 1]);
}

// Drops slot 0; the older points move up.
template <size_t N>
void DropFirstSlot(std::array<TUndoSlot, N>& s) {
  FreeUndoSlot(s[0]);
  for (size_t i = 1; i < N; ++i) MoveUndoSlot(s[i], s[i - 1]);
}

// ---- Recording ------------------------------------------------------------------------

float PartZ(uint16_t flag, bool selection) { return float(selection ? flag % 128 + 128 : flag); }

// One part in a slot: its header, whose size is filled in when the body is complete.
class PartWriter {
 public:
  PartWriter(TUndoSlot& slot, int16_t number, float z) : slot_(slot), number_(number), z_(z) {}

  bool Begin() {
    header_ = slot_.writePosition;
    bytes_ = 0;
    return StoreRecord(slot_, Header(0.0f));
  }
  // Adds body bytes, opening a further part of the same flag and number
  // whenever one is full; false when the slot took fewer bytes.
  bool Add(const uint8_t* data, int32_t count) {
    while (count > 0) {
      if (bytes_ == kMaxPartBytes) {
        Finish(float(bytes_));
        if (!Begin()) return false;
      }
      const int32_t n = std::min(count, kMaxPartBytes - bytes_);
      if (StoreSlotBytes(slot_, data, n) != n) return false;
      bytes_ += n;
      data += n;
      count -= n;
    }
    return true;
  }
  void Finish(float size) {
    if (slot_.error == 0) {
      const TPathRecord header = Header(size);
      OverwriteSlotBytes(slot_, header_, &header, kHeaderBytes);
    }
  }
  int32_t Bytes() const { return bytes_; }
  int32_t BodyStart() const { return header_ + kHeaderBytes; }

 private:
  TPathRecord Header(float size) const { return {kHeaderKind, float(number_), size, z_}; }

  TUndoSlot& slot_;
  int16_t number_;
  float z_;
  int32_t header_ = 0;
  int32_t bytes_ = 0;
};

// Records parts into one slot through one local transfer buffer.
struct Recorder {
  TUndoSlot& slot;
  bool selection;
  std::vector<uint8_t> page = std::vector<uint8_t>(kFilePage);

  // A whole file; a file that cannot be opened is recorded with size 0.
  void File(uint16_t flag, int16_t number, const std::string& path) {
    if (slot.error != 0) return;
    PartWriter part(slot, number, PartZ(flag, selection));
    if (!part.Begin()) return;
    TFile f;
    if (OpenForReading(f, path, 1)) {
      for (;;) {
        int32_t read = 0;
        FileBlockReadLong(f, page.data(), kFilePage, read);
        if (read <= 0 || !part.Add(page.data(), read) || read < kFilePage) break;
      }
      FileClose(f);
    }
    part.Finish(float(part.Bytes()));
  }

  // The text lines: the head, then the parameter bytes of each line it
  // counts. Lines the file does not hold whole are left out and the stored
  // count says so, so that the body length follows from the stored head.
  void TextLines(const std::string& path) {
    if (slot.error != 0) return;
    PartWriter part(slot, kNumberTextLines, PartZ(kUndoTextLines, selection));
    if (!part.Begin()) return;
    TFile f;
    if (!OpenForReading(f, path, 1)) return part.Finish(0.0f);
    const int32_t fileSize = FileRecordCount(f);
    TTextLinesHead head;
    int32_t read = 0;
    FileBlockReadLong(f, &head, kTextLinesHeadSize, read);
    if (read == kTextLinesHeadSize) {
      std::memcpy(&TextLinesHead, &head, sizeof head);
      const int16_t counted = head.lineCount;
      if (part.Add(reinterpret_cast<const uint8_t*>(&head), read)) {
        const int16_t stored = StoreLines(f, part, std::clamp<int16_t>(counted, 0, kMaxTextLines));
        if (stored != counted)
          OverwriteSlotBytes(slot, part.BodyStart() + int32_t(offsetof(TTextLinesHead, lineCount)), &stored, 2);
      }
    }
    FileClose(f);
    part.Finish(part.Bytes() > 0 ? float(fileSize) : 0.0f);
  }

  int16_t StoreLines(TFile& f, PartWriter& part, int16_t count) {
    constexpr int32_t kLinesPerPage = kFilePage / kTextLineSize;
    int16_t stored = 0;
    while (stored < count) {
      const int32_t want = std::min<int32_t>(count - stored, kLinesPerPage);
      int32_t read = 0;
      FileBlockReadLong(f, page.data(), want * kTextLineSize, read);
      const int32_t whole = read / kTextLineSize;
      for (int32_t i = 0; i < whole; ++i) {
        if (!part.Add(page.data() + size_t(i) * kTextLineSize, kTextParamsSize)) return stored;
        ++stored;
      }
      if (whole < want) break;
    }
    return stored;
  }

  void WorkArea() {
    if (slot.error != 0) return;
    PartWriter part(slot, kNumberWorkArea, PartZ(kUndoWorkArea, selection));
    if (part.Begin() && part.Add(reinterpret_cast<const uint8_t*>(&WorkAreaBox), kWorkAreaBytes)) part.Finish(2.0f);
  }
};

void RecordParts(TUndoSlot& slot, uint16_t flags, int16_t layer) {
  if (flags == 0) return;
  HideCrosshair();
  FreeUndoSlot(slot);
  Recorder r{slot, SelectionNow()};
  if (StoreRecord(slot, {kHeaderKind, -1.0f, 1.0f, float(flags)})) {
    if (flags & kUndoActiveLayer) r.File(kUndoActiveLayer, layer, LayerFile(layer));
    if ((flags & kUndoSelection) && r.selection) r.File(kUndoSelection, layer, InWorkFolder(kSelectionFile));
    if (flags & kUndoAllLayers)
      for (int16_t n = 0; n <= LayerCountNow(); ++n) r.File(kUndoAllLayers, n, LayerFile(n));
    if (flags & kUndoTextLines) r.TextLines(InWorkFolder(kTextLinesFileName));
    if (flags & kUndoProperties) r.File(kUndoProperties, kNumberProperties, InWorkFolder(kPropertiesFile));
    if (flags & kUndoGathered) r.File(kUndoGathered, kNumberGathered, InWorkFolder(kGatheredFile));
    if (flags & kUndoOverlay) r.File(kUndoOverlay, OverlayLayerNumber, InWorkFolder(OverlayLayerFile));
    if (flags & kUndoWorkArea) r.WorkArea();
  }
  slot.writePosition = 0;
}

int64_t PartEstimate(int64_t bytes) { return bytes > 0 ? bytes + kHeaderBytes : 0; }

bool DataFits(uint16_t flags, int16_t layer) {
  int64_t total = 0;
  if (flags & kUndoActiveLayer) total += PartEstimate(int64_t(LayerRecords(layer)) * kHeaderBytes);
  if ((flags & kUndoSelection) && SelectionNow()) total += PartEstimate(FileByteSize(InWorkFolder(kSelectionFile)));
  if (flags & kUndoAllLayers)
    for (int16_t n = 0; n <= LayerCountNow(); ++n) total += PartEstimate(int64_t(LayerRecords(n)) * kHeaderBytes);
  if (flags & kUndoTextLines) total += PartEstimate(FileByteSize(InWorkFolder(kTextLinesFileName)));
  if (flags & kUndoProperties) total += PartEstimate(FileByteSize(InWorkFolder(kPropertiesFile)));
  if (flags & kUndoGathered) total += PartEstimate(FileByteSize(InWorkFolder(kGatheredFile)));
  if (flags & kUndoOverlay) total += PartEstimate(FileByteSize(InWorkFolder(OverlayLayerFile)));
  if (flags & kUndoWorkArea) total += 39;
  if (total < kUndoSlotLimit) return true;
  InfoLine(0, Said(kTooLittleStorageText));
  InfoLine(1, Said(kUndoUnavailableText));
  Alert();
  return false;
}

void TakeUndoPoint(uint16_t flags, int16_t layer) {
  if (!UndoStoreAllocated()) AllocUndoStore();
  if (!DataFits(flags, layer)) return;
  for (TUndoSlot& s : *RedoSlots) FreeUndoSlot(s);
  PushUndoSlots();
  RecordParts((*UndoSlots)[0], flags, layer);
  NotePoint(kDrawingChain);
}

// ---- Restoring ------------------------------------------------------------------------

struct SlotPart {
  uint16_t flag;
  int16_t number;
  int32_t body;    // byte position of the body
  int32_t length;  // body bytes
};

// A part's flag from its z: the flag, or flag % 128 + 128 while a selection
// existed (so 128 stands for 256).
bool DecodePartFlag(float z, uint16_t& flag) {
  if (!(z >= 0.0f && z <= 256.0f) || z != std::floor(z)) return false;
  const int v = int(z);
  flag = uint16_t(v >= 128 && v < 256 ? (v == 128 ? 256 : v - 128) : v);
  return flag != 0 && (flag & (flag - 1)) == 0 && (flag & kUndoAllFlags) != 0;
}

// The body length the part's header announces.
bool PartLength(const TUndoSlot& slot, int32_t body, uint16_t flag, float size, int32_t& length) {
  if (flag == kUndoWorkArea) {
    length = kWorkAreaBytes;
  } else if (flag == kUndoTextLines) {
    length = 0;
    if (size >= float(kTextLinesHeadSize)) {
      int16_t lines = 0;
      if (ReadSlotBytes(slot, body + int32_t(offsetof(TTextLinesHead, lineCount)), &lines, 2) != 2) return false;
      length = kTextLinesHeadSize + kTextParamsSize * int32_t(std::clamp<int16_t>(lines, 0, kMaxTextLines));
    }
  } else {
    if (!(size >= 0.0f && size <= float(kMaxPartBytes)) || size != std::floor(size)) return false;
    length = int32_t(size);
  }
  return true;
}

// Reads the slot's parts; false when the slot holds no whole point.
bool ParseSlot(const TUndoSlot& slot, uint16_t& flags, std::vector<SlotPart>& parts) {
  TPathRecord r{};
  if (slot.error != 0 || ReadSlotBytes(slot, 0, &r, kHeaderBytes) != kHeaderBytes) return false;
  if (r.kind != kHeaderKind || r.x != -1.0f || !(r.z >= 1.0f && r.z <= float(kUndoAllFlags))) return false;
  flags = uint16_t(r.z);
  int32_t pos = kHeaderBytes;
  while (pos < slot.storedLength) {
    if (ReadSlotBytes(slot, pos, &r, kHeaderBytes) != kHeaderBytes || r.kind != kHeaderKind) return false;
    SlotPart p{0, int16_t(r.x), pos + kHeaderBytes, 0};
    if (!DecodePartFlag(r.z, p.flag) || !PartLength(slot, p.body, p.flag, r.y, p.length)) return false;
    if (p.length > slot.storedLength - p.body) return false;
    parts.push_back(p);
    pos = p.body + p.length;
  }
  return true;
}

std::string PartPath(uint16_t flag, int16_t number) {
  switch (flag) {
    case kUndoActiveLayer:
    case kUndoAllLayers: return LayerFile(number);
    case kUndoSelection: return InWorkFolder(kSelectionFile);
    case kUndoProperties: return InWorkFolder(kPropertiesFile);
    case kUndoGathered: return InWorkFolder(kGatheredFile);
    default: return InWorkFolder(OverlayLayerFile);
  }
}

std::vector<uint8_t> PartBytes(const TUndoSlot& slot, const SlotPart& p) {
  std::vector<uint8_t> bytes(size_t(p.length));
  ReadSlotBytes(slot, p.body, bytes.data(), p.length);
  return bytes;
}

// "VS01.TMP" again from the stored head and parameter bytes; the placements
// are zeroed, as when a document is opened, and recomputed when drawn.
bool RestoreTextLines(const TUndoSlot& slot, const SlotPart& p) {
  const std::vector<uint8_t> stored = PartBytes(slot, p);
  std::vector<uint8_t> file;
  if (p.length >= kTextLinesHeadSize) {
    const int32_t lines = (p.length - kTextLinesHeadSize) / kTextParamsSize;
    file.assign(size_t(kTextLinesHeadSize) + size_t(lines) * kTextLineSize, 0);
    std::memcpy(file.data(), stored.data(), size_t(kTextLinesHeadSize));
    for (int32_t k = 0; k < lines; ++k)
      std::memcpy(file.data() + kTextLinesHeadSize + size_t(k) * kTextLineSize,
                  stored.data() + kTextLinesHeadSize + size_t(k) * kTextParamsSize, size_t(kTextParamsSize));
    std::memcpy(&TextLinesHead, file.data(), size_t(kTextLinesHeadSize));
  }
  return WriteFileThroughTemp(InWorkFolder(kTextLinesFileName), file.data(), int32_t(file.size()));
}

// Writes every part of the slot back; consecutive parts of one flag and
// number are one file.
bool WriteBackParts(const TUndoSlot& slot, const std::vector<SlotPart>& parts) {
  bool ok = true;
  for (size_t i = 0; i < parts.size();) {
    const SlotPart& p = parts[i];
    if (p.flag == kUndoTextLines) {
      ok = RestoreTextLines(slot, p) && ok;
      ++i;
    } else if (p.flag == kUndoWorkArea) {
      ReadSlotBytes(slot, p.body, &WorkAreaBox, kWorkAreaBytes);
      StoreWorkAreaInSettings();
      ++i;
    } else {
      size_t end = i;
      int32_t total = 0;
      for (; end < parts.size() && parts[end].flag == p.flag && parts[end].number == p.number; ++end)
        total += parts[end].length;
      std::vector<uint8_t> bytes(static_cast<size_t>(total));
      for (int32_t at = 0; i < end; ++i) at += ReadSlotBytes(slot, parts[i].body, bytes.data() + at, parts[i].length);
      ok = WriteFileThroughTemp(PartPath(p.flag, p.number), bytes.data(), total) && ok;
    }
  }
  return ok;
}

// The selection as it was recorded: a point that asked for it and holds no
// selection part was taken while nothing was selected.
void RestoreSelectionState(uint16_t flags, const std::vector<SlotPart>& parts) {
  if (!(flags & kUndoSelection)) return;
  const bool selected =
      std::any_of(parts.begin(), parts.end(), [](const SlotPart& p) { return p.flag == kUndoSelection; });
  if (!selected) CreateEmptyFile(InWorkFolder(kSelectionFile));
  if (UndoHooks.SetHasSelection != nullptr) UndoHooks.SetHasSelection(selected);
}

// The layer a point's flag-1 part belongs to, so the present state of that
// same layer is kept for the way back.
int16_t RecordedLayer(const std::vector<SlotPart>& parts) {
  for (const SlotPart& p : parts)
    if (p.flag == kUndoActiveLayer) return p.number;
  return LimitLayer(ActiveLayerNow());
}

// Writes the point of `from` back after `keepPresent` has recorded the
// present state of the same parts; then `dropFrom` removes the point.
template <typename Keep, typename Drop>
bool RestorePoint(TUndoSlot& from, const TOwnText& unavailable, Keep keepPresent, Drop dropFrom) {
  uint16_t flags = 0;
  std::vector<SlotPart> parts;
  if (UndoSlotEmpty(from)) {
    NotAvailable(unavailable);
    return false;
  }
  if (!ParseSlot(from, flags, parts)) {
    ShowRamFileError(kRamLogicalError);
    dropFrom();
    return false;
  }
  keepPresent(flags, RecordedLayer(parts));
  const bool ok = WriteBackParts(from, parts);
  RestoreSelectionState(flags, parts);
  dropFrom();
  if (UndoHooks.CountLayerRecords != nullptr) UndoHooks.CountLayerRecords();
  return ok;
}

// The relief backups of one direction as a stack, newest at 0.
std::string ChainName(bool undo, int16_t n) { return undo ? ReliefUndoName(n) : ReliefRedoName(n); }

// Each file one place further from the top (the oldest is lost), or one
// place nearer (the top is overwritten).
void ShiftChainUp(bool undo) {
  for (int16_t n = kReliefChainDepth - 2; n >= 0; --n)
    if (FileNameExists(ChainName(undo, n))) MoveFileReplacing(ChainName(undo, n), ChainName(undo, int16_t(n + 1)));
}

void ShiftChainDown(bool undo) {
  DeleteFileIfPresent(ChainName(undo, 0));
  for (int16_t n = 1; n < kReliefChainDepth; ++n)
    if (FileNameExists(ChainName(undo, n))) MoveFileReplacing(ChainName(undo, n), ChainName(undo, int16_t(n - 1)));
}

// UnDo (ReDo) of the relief: the newest backup of its direction becomes the
// work file, which goes on top of the other direction's stack.
bool RestoreRelief(bool undo) {
  const std::string from = ChainName(undo, 0);
  if (!FileNameExists(from)) {
    NotAvailable(undo ? kUndoUnavailableText : kRedoUnavailableText);
    return false;
  }
  const std::string work = ReliefWorkFile();
  const bool keep = FileNameExists(work);
  if (keep) {
    ShiftChainUp(!undo);
    if (!CopyFileBlocks(work, ChainName(!undo, 0))) {
      ShiftChainDown(!undo);
      return false;
    }
  }
  if (!CopyFileBlocks(from, work)) {
    if (keep) ShiftChainDown(!undo);
    return false;
  }
  ShiftChainDown(undo);
  return true;
}

// ---- Probes ---------------------------------------------------------------------------

// Reads up to `limit` records of a path file; `visit` returns false to stop.
template <typename Visit>
void ScanPathFile(const std::string& name, int32_t limit, Visit visit) {
  TFile f;
  if (!OpenForReading(f, InWorkFolder(name), kHeaderBytes)) return;
  std::vector<TPathRecord> page(kProbePage);
  for (int32_t seen = 0; seen < limit;) {
    const int32_t want = std::min(kProbePage, limit - seen);
    int32_t read = 0;
    FileBlockReadLong(f, page.data(), want, read);
    for (int32_t i = 0; i < read; ++i)
      if (!visit(page[size_t(i)])) return FileClose(f);
    seen += read;
    if (read < want) break;
  }
  FileClose(f);
}

bool IsToolKind(uint8_t kind) { return kind >= 150 && kind <= 157; }

}  // namespace

// ---- Relief backups ---------------------------------------------------------------------

std::string ReliefUndoName(int16_t n) {
  return InWorkFolder(kReliefUndoPrefix + std::to_string(std::clamp<int16_t>(n, 0, 4)) + ".TMP");
}

std::string ReliefRedoName(int16_t n) {
  return InWorkFolder(kReliefRedoPrefix + std::to_string(std::clamp<int16_t>(n, 0, 4)) + ".TMP");
}

void SaveReliefUndoCopy() {
  DeleteReliefRedoCopies();
  const std::string work = ReliefWorkFile();
  if (!FileNameExists(work) || !ReliefBackupFits(work)) return;
  ShiftChainUp(true);
  if (CopyFileBlocks(work, ReliefUndoName(0))) NotePoint(kReliefChain);
}

bool ReliefBackupFits(const std::string& name) {
  if (FileByteSize(InWorkFolder(name)) < FreeSpaceOfWorkDrive()) return true;
  ShowWarning(Said(kDiskFullText));
  return false;
}

int32_t FreeSpaceOfWorkDrive() {
  if (WorkFolder.empty()) return kFreeSpaceLimit;
  return int32_t(std::clamp<int64_t>(DiskFreeBytes(0), 0, kFreeSpaceLimit));
}

bool CopyFileBlocks(const std::string& source, const std::string& target) {
  return CopyWholeFile(source, target);
}

void DeleteReliefBackups() {
  for (int16_t n = 0; n <= 4; ++n) DeleteFileIfExists(ReliefUndoName(n));
  DeleteReliefRedoCopies();
}

void DeleteReliefRedoCopies() {
  for (int16_t n = 0; n < kReliefChainDepth; ++n) DeleteFileIfExists(ReliefRedoName(n));
}

// ---- Undo store ------------------------------------------------------------------------

void AllocUndoStore() {
  UndoSlots = std::make_unique<TUndoSlots>();
  RedoSlots = std::make_unique<TRedoSlots>();
}

void FreeUndoStore() {
  UndoSlots.reset();
  RedoSlots.reset();
}

bool UndoStoreAllocated() { return UndoSlots != nullptr && RedoSlots != nullptr; }

void SaveUndoState(uint16_t flags) { TakeUndoPoint(flags, LimitLayer(ActiveLayerNow())); }

void SaveUndoOfLayer(int16_t layer) { TakeUndoPoint(kUndoActiveLayer, LimitLayer(layer)); }

bool UndoDataFits(uint16_t flags) { return DataFits(flags, LimitLayer(ActiveLayerNow())); }

void SaveWorkFilesToSlot(TUndoSlot& slot, uint16_t flags) { RecordParts(slot, flags, LimitLayer(ActiveLayerNow())); }

bool RestoreUndoPoint() {
  const uint8_t chain = NextChain(undoChains);
  bool done = false;
  if (chain == kReliefChain) {
    done = RestoreRelief(true);
  } else {
    if (!UndoStoreAllocated()) AllocUndoStore();
    done = RestorePoint(
        (*UndoSlots)[0], kUndoUnavailableText,
        [](uint16_t flags, int16_t layer) {
          PushRedoSlots();
          RecordParts((*RedoSlots)[0], flags, layer);
        },
        [] { DropFirstSlot(*UndoSlots); });
  }
  if (done) MovePoint(undoChains, redoChains, chain);
  return done;
}

bool RestoreRedoPoint() {
  const uint8_t chain = NextChain(redoChains);
  bool done = false;
  if (chain == kReliefChain) {
    done = RestoreRelief(false);
  } else {
    if (!UndoStoreAllocated()) AllocUndoStore();
    done = RestorePoint(
        (*RedoSlots)[0], kRedoUnavailableText,
        [](uint16_t flags, int16_t layer) {
          PushUndoSlots();
          RecordParts((*UndoSlots)[0], flags, layer);
        },
        [] { DropFirstSlot(*RedoSlots); });
  }
  if (done) MovePoint(redoChains, undoChains, chain);
  return done;
}

// ---- Slot primitives ------------------------------------------------------------------

int32_t StoreSlotBytes(TUndoSlot& slot, const void* data, int32_t count) {
  if (slot.error == 0 && count > 0) {
    const auto* src = static_cast<const uint8_t*>(data);
    int32_t done = 0;
    while (done < count) {
      const int32_t b = slot.writePosition / kUndoBlockBytes;
      const int32_t i = slot.writePosition % kUndoBlockBytes;
      if (b >= kUndoBlockCount) {
        slot.error = kRamNoMemory;
        break;
      }
      auto& block = slot.blocks[size_t(b)];
      if (!block) block = std::make_unique_for_overwrite<uint8_t[]>(kUndoBlockBytes);
      const int32_t n = std::min(count - done, kUndoBlockBytes - i);
      std::memcpy(block.get() + i, src + done, size_t(n));
      done += n;
      slot.writePosition += n;
    }
    slot.storedLength = std::max(slot.storedLength, slot.writePosition);
    if (slot.error == 0) return count;
  }
  if (slot.error < 0) ShowRamFileError(slot.error);
  return 0;
}

int32_t ReadSlotBytes(const TUndoSlot& slot, int32_t position, void* data, int32_t count) {
  auto* dst = static_cast<uint8_t*>(data);
  int32_t done = 0;
  count = std::min(count, slot.storedLength - position);
  while (position >= 0 && done < count) {
    const int32_t b = position / kUndoBlockBytes;
    const int32_t i = position % kUndoBlockBytes;
    if (b >= kUndoBlockCount || !slot.blocks[size_t(b)]) break;
    const int32_t n = std::min(count - done, kUndoBlockBytes - i);
    std::memcpy(dst + done, slot.blocks[size_t(b)].get() + i, size_t(n));
    done += n;
    position += n;
  }
  return done;
}

void FreeUndoSlot(TUndoSlot& slot) {
  for (auto& block : slot.blocks) block.reset();
  slot.storedLength = 0;
  slot.writePosition = 0;
  slot.error = 0;
}

bool UndoSlotEmpty(const TUndoSlot& slot) {
  return slot.storedLength == 0 &&
         std::none_of(slot.blocks.begin(), slot.blocks.end(), [](const auto& b) { return b != nullptr; });
}

// ---- Probes ---------------------------------------------------------------------------

uint8_t VectorFileHasToolRecords(const std::string& name) {
  uint8_t found = 0;
  ScanPathFile(name, 500, [&](const TPathRecord& r) {
    const uint8_t k = r.kind;
    found = (k == 150 || k == 151 || k == 155 || k == 156 || k == 157) ? 1 : 0;
    return found == 0;
  });
  return found;
}

bool VectorFileHasKind131(const std::string& name) {
  bool found = false;
  ScanPathFile(name, 5000, [&](const TPathRecord& r) { return !(found = r.kind == 131); });
  return found;
}

bool VectorFileHasPoints(const std::string& name) {
  if (PointDisplayOption == 0) return false;
  bool found = false;
  ScanPathFile(name, INT32_MAX, [&](const TPathRecord& r) { return !(found = r.kind == 12); });
  return found;
}

uint8_t VectorFileContentFlags(const std::string& name) {
  uint8_t flags = 0;
  ScanPathFile(name, INT32_MAX, [&](const TPathRecord& r) {
    if (r.kind == 12 || r.kind == 27) flags |= 1;
    if (IsToolKind(r.kind)) flags |= 2;
    return flags != 3;
  });
  return flags;
}

float LowestPointZOfVectorFile(const std::string& name, float& z, float offset) {
  constexpr float kNoPoint = 9999.999f;
  float lowest = kNoPoint;
  ScanPathFile(name, INT32_MAX, [&](const TPathRecord& r) {
    if (r.kind == 12 && r.z < lowest) lowest = r.z;
    return true;
  });
  if (lowest >= kNoPoint) lowest = 0.0f;
  z = lowest - offset;
  return z;
}

void ResetWorkBackupState() {
  FreeUndoStore();
  undoChains.clear(), redoChains.clear();
  OverlayLayerFile = kGatheredFile;
}

}  // namespace core
