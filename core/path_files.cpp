#include "core/path_files.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/record_channels.hpp"

namespace core {

PathFileHooks PathHooks;

namespace {

constexpr uint16_t kTextUnknownKind = 1;
constexpr uint16_t kTextShortWrite = 8;
constexpr float kEmptyBox = 100000.0f;
constexpr float kMinAcceptedSide = 0.1f;  // a leading box thinner than this is measured instead

template <typename Rec>
constexpr bool kIs3D = std::is_same_v<Rec, TPathRecord>;

bool IsPathKind(uint8_t kind) { return kind == kChannelPath || kind == kChannelPath2D; }

// ---- Names -------------------------------------------------------------------------

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The last extension of the file-name part, with its dot, in upper case. Dots
// in folder names do not count ("x.tmp.d/a.v2r" is a ".V2R" file).
std::string LastExtensionUpper(const std::string& path) {
  const std::string file = FileNameOf(path);
  const size_t dot = file.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string ext = file.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return ext;
}

// A file changed as a whole is written beside it under this name first.
std::string TempNameFor(const std::string& name) { return name + ".~tmp"; }

// ---- Boxes -------------------------------------------------------------------------

template <typename Rec>
void Widen(TBox3D& box, const Rec& r) {
  if (r.x < box.min.x) box.min.x = r.x;
  if (r.x > box.max.x) box.max.x = r.x;
  if (r.y < box.min.y) box.min.y = r.y;
  if (r.y > box.max.y) box.max.y = r.y;
  if constexpr (kIs3D<Rec>) {
    if (r.z < box.min.z) box.min.z = r.z;
    if (r.z > box.max.z) box.max.z = r.z;
  }
}

TPathRecord As3D(const TPathRecord& r) { return r; }
TPathRecord As3D(const TPathRecord2D& r) {
  TPathRecord out;
  PathRecordFrom2D(out, r);
  return out;
}

// ---- Extents -------------------------------------------------------------------------

template <typename Rec>
bool IsMeasuredKind(uint8_t kind) {
  if (kind == 10 || kind == 11 || kind == 18) return true;
  return kIs3D<Rec> && kind == 12;
}

template <typename Rec>
bool LeadingBoxAccepted(const std::vector<Rec>& page, uint16_t n, TBox3D& box) {
  if (n < 2 || page[0].kind != 1) return false;
  box.min = As3D(page[0]);
  box.max = As3D(page[1]);
  // Also false for NaN sides.
  return box.max.x - box.min.x > kMinAcceptedSide && box.max.y - box.min.y > kMinAcceptedSide;
}

template <typename Rec>
void MeasureExtents(int16_t channel, TBox3D& box) {
  std::vector<Rec> page(kPageBufferRecords);
  uint16_t n = 0;
  if (!ReadRecordsInto(channel, page.data(), 2, n)) return;
  if (n < 2) {
    box = TBox3D{};  // kinds set by the caller
    return;
  }
  if (LeadingBoxAccepted(page, n, box)) return;
  InitBoundingBox(box);
  if constexpr (kIs3D<Rec>) {
    box.min.z = 10000.0f;
    box.max.z = -10000.0f;
  }
  SeekChannel(channel, 0);
  do {
    if (!ReadRecordsInto(channel, page.data(), kPageRecords, n)) return;
    for (uint16_t i = 0; i < n; ++i)
      if (IsMeasuredKind<Rec>(page[i].kind)) Widen(box, page[i]);
  } while (n == kPageRecords);
}

// ---- Rewriting a file through a temporary file -----------------------------------------

// The file read through `in` and its new contents written to `temp` on `out`.
struct Rewrite {
  std::string name, temp;
  uint8_t kind = 0;
  int16_t in = 0, out = 0;
};

bool OpenRewrite(const std::string& name, Rewrite& rw) {
  rw.name = name;
  rw.kind = RecordKindOfFile(name);
  if (!IsPathKind(rw.kind)) return false;
  // Opened for writing although only read: a file that may not be changed
  // is refused here, as changing it in place would be.
  OpenChannel(name, rw.kind, rw.in, kAccessReadWrite);
  if (rw.in == 0) return false;
  rw.temp = TempNameFor(name);
  OpenChannel(rw.temp, uint8_t(rw.kind + 1), rw.out, kAccessReadWrite);
  if (rw.out != 0) return true;
  CloseChannel(rw.in);
  return false;
}

// Closes both files. When every page was written the temporary file goes to
// disk and replaces the file in one rename; otherwise it is removed and the
// file stays as it was. True when the file was replaced.
bool FinishRewrite(Rewrite& rw, bool complete) {
  if (complete) complete = ChannelFiles[rw.out].stream.Sync() == 0;
  CloseChannel(rw.out);
  CloseChannel(rw.in);
  if (complete) {
    const int32_t before = IoErrorCode;
    IoErrorCode = 0;
    MoveFileReplacing(rw.temp, rw.name);
    complete = IoErrorCode == 0;
    if (complete) IoErrorCode = before;
  }
  if (!complete) DeleteFileIfPresent(rw.temp);
  return complete;
}

enum class PagesEnd : uint8_t { Complete, ReadFailed, WriteShort };

// Reads the input in pages of 5000 records, lets `change` work on each page
// (records, count, records read so far) and writes it to the output.
template <typename Rec, typename Change>
PagesEnd RewritePages(const Rewrite& rw, Change change) {
  std::vector<Rec> page(kPageBufferRecords);
  int32_t done = 0;
  for (;;) {
    uint16_t n = 0, written = 0;
    if (!ReadRecordsInto(rw.in, page.data(), kPageRecords, n)) return PagesEnd::ReadFailed;
    done += n;
    change(page.data(), n, done);
    if (!WriteRecordsFrom(rw.out, page.data(), n, written) || written != n) return PagesEnd::WriteShort;
    if (n < kPageRecords) return PagesEnd::Complete;
  }
}

// ---- Transform and rotate --------------------------------------------------------------

template <typename Rec>
bool IsTransformed(uint8_t kind, uint8_t mode) {
  if (kind == 10 || kind == 11 || kind == 12) return true;
  if (kIs3D<Rec> && kind == 27) return true;
  // The box moves and scales with the file; the mirrors leave it unchanged.
  return (kind == 1 || kind == 5) && (mode == 1 || mode == 4);
}

template <typename Rec>
void TransformPage(Rec* recs, uint16_t n, const TPathRecord2D& c, const TPathRecord2D& p, uint8_t mode) {
  for (uint16_t i = 0; i < n; ++i) {
    Rec& r = recs[i];
    if (!IsTransformed<Rec>(r.kind, mode)) continue;
    switch (mode) {
      case 1: r.x = r.x + p.x, r.y = r.y + p.y; break;
      case 2: r.x = p.x - r.x; break;
      case 3: r.y = p.y - r.y; break;
      default:
        r.x = float(double(c.x) + (double(r.x) - double(c.x)) * double(p.x));
        r.y = float(double(c.y) + (double(r.y) - double(c.y)) * double(p.y));
        break;
    }
  }
}

template <typename Rec>
PagesEnd TransformPages(const Rewrite& rw, const TPathRecord2D& centre, const TPathRecord2D& parameter,
                        uint8_t mode) {
  if (PathHooks.ProgressStart) PathHooks.ProgressStart(FileRecordCount(ChannelFiles[rw.in]));
  return RewritePages<Rec>(rw, [&](Rec* recs, uint16_t n, int32_t done) {
    if (PathHooks.ProgressStep) PathHooks.ProgressStep(done);
    TransformPage(recs, n, centre, parameter, mode);
  });
}

template <typename Rec>
bool IsRotated(uint8_t kind) {
  if (kind == 10 || kind == 11) return true;
  return kIs3D<Rec> && (kind == 12 || kind == 27);
}

// Rotation about the centre as a matrix: the same turn as taking each
// point's polar angle and adding the angle, with one sine and cosine per file.
struct Turn {
  double cx, cy, cosA, sinA;
};

template <typename Rec>
void RotatePage(Rec* recs, uint16_t n, const Turn& t, TBox3D& box) {
  for (uint16_t i = 0; i < n; ++i) {
    Rec& r = recs[i];
    if (!IsRotated<Rec>(r.kind)) continue;
    const double dx = double(r.x) - t.cx, dy = double(r.y) - t.cy;
    r.x = float(t.cx + dx * t.cosA - dy * t.sinA);
    r.y = float(t.cy + dx * t.sinA + dy * t.cosA);
    const TPathRecord2D p{r.kind, r.x, r.y};  // widens x and y only
    Widen(box, p);
  }
}

template <typename Rec>
void BoxRecords(const TBox3D& box, Rec out[2]) {
  out[0] = Rec{};
  out[1] = Rec{};
  out[0].kind = 1, out[0].x = box.min.x, out[0].y = box.min.y;
  out[1].kind = 5, out[1].x = box.max.x, out[1].y = box.max.y;
}

template <typename Rec>
bool RotatePages(const Rewrite& rw, const TPathRecord2D& centre, float angle) {
  const Turn turn{centre.x, centre.y, std::cos(double(angle)), std::sin(double(angle))};
  TBox3D box;
  InitBoundingBox(box);
  bool hasBox = false, first = true;
  const PagesEnd end = RewritePages<Rec>(rw, [&](Rec* recs, uint16_t n, int32_t) {
    if (first) hasBox = n >= 2 && recs[0].kind == 1 && recs[1].kind == 5;
    first = false;
    RotatePage(recs, n, turn, box);
  });
  if (end != PagesEnd::Complete) return false;
  if (!hasBox) return true;
  Rec records[2];
  BoxRecords(box, records);
  SeekChannel(rw.out, 0);
  uint16_t written = 0;
  return WriteRecordsFrom(rw.out, records, 2, written) && written == 2;
}

// ---- Copy ------------------------------------------------------------------------------

bool IsObjectKind(uint8_t kind) {
  return kind == 1 || kind == 5 || kind == 6 || kind == 7 || kind == 9 || (kind >= 150 && kind <= 157);
}

// Whether a record goes into a 13-byte target.
bool KeepIn3D(const TPathRecord& r, uint8_t options) {
  if (r.kind == 0) return false;
  if (IsObjectKind(r.kind)) return (options & kCopyNoObjects) == 0;
  if (r.kind == 128) return (options & kCopyNoPens) == 0;
  return true;
}

// Whether a record goes into a 9-byte target, and as what: the tool record
// 157 becomes a pen record carrying the tool number.
bool KeepIn2D(const TPathRecord& r, uint8_t options, TPathRecord2D& out) {
  if (r.kind == 157) {
    out = TPathRecord2D{128, r.z, 0.0f};
    return true;
  }
  if (r.kind == 0 || IsObjectKind(r.kind)) return false;
  if (r.kind == 128 && (options & kCopyNoPens) != 0) return false;
  out = TPathRecord2D{r.kind, r.x, r.y};
  return true;
}

struct CopyPage {
  bool source3D, target3D;
  std::vector<TPathRecord> src3, out3;
  std::vector<TPathRecord2D> src2, out2;
  CopyPage(bool s3, bool t3) : source3D(s3), target3D(t3) {
    if (s3) {
      src3.resize(kPageBufferRecords);
    } else {
      src2.resize(kPageBufferRecords);
    }
    if (t3) {
      out3.resize(kPageBufferRecords);
    } else {
      out2.resize(kPageBufferRecords);
    }
  }
  void* Source() { return source3D ? static_cast<void*>(src3.data()) : static_cast<void*>(src2.data()); }
  const void* Output() const {
    return target3D ? static_cast<const void*>(out3.data()) : static_cast<const void*>(out2.data());
  }
  TPathRecord Record(uint16_t i) const { return source3D ? src3[i] : As3D(src2[i]); }
  // Filters n source records into the output page; the count kept.
  uint16_t Filter(uint16_t n, uint8_t options) {
    uint16_t m = 0;
    const bool draw = (options & kCopyDraw) != 0 && PathHooks.DrawVectorRecord != nullptr;
    for (uint16_t i = 0; i < n; ++i) {
      const TPathRecord r = Record(i);
      if (draw) PathHooks.DrawVectorRecord(r);
      if (target3D) {
        if (KeepIn3D(r, options)) out3[m++] = r;
      } else if (KeepIn2D(r, options, out2[m])) {
        ++m;
      }
    }
    return m;
  }
};

enum class CopyEnd : uint8_t { Complete, ReadFailed, WriteShort };

CopyEnd CopyRecords(int16_t in, int16_t out, CopyPage& page, uint8_t options, int16_t colour) {
  const bool draw = (options & kCopyDraw) != 0;
  int32_t done = 0;
  for (;;) {
    uint16_t n = 0, written = 0;
    if (!ReadRecordsInto(in, page.Source(), kPageRecords, n)) return CopyEnd::ReadFailed;
    if (n > 0) {
      done += n;
      if (draw) {
        SetDrawMode(13, colour);
        SetFillStyle(8, colour);
      } else if (PathHooks.ProgressStepPlain) {
        PathHooks.ProgressStepPlain(done);
      }
    }
    const uint16_t m = page.Filter(n, options);
    if (!WriteRecordsFrom(out, page.Output(), m, written) || written != m) return CopyEnd::WriteShort;
    if (n < kPageRecords) return CopyEnd::Complete;
  }
}

}  // namespace

// ---- Names and existence ------------------------------------------------------------------

uint8_t RecordKindOfFile(const std::string& name) {
  struct Entry {
    const char* ext;
    uint8_t kind;
  };
  static constexpr Entry kTable[] = {{".LG1", kChannelPath},  {".V2R", kChannelPath2D}, {".TMP", kChannelPath},
                                     {".RLF", kChannelRelief}, {".VRL", kChannelReliefVrl}, {".TMR", kChannelRelief},
                                     {".SLD", kChannelBytes}, {".PLI", kChannelPath2D}};
  const std::string ext = LastExtensionUpper(name);
  for (const Entry& e : kTable)
    if (ext == e.ext) return e.kind;
  ShowErrorText(kTextUnknownKind);
  return 0;
}

bool FileExists(const std::string& name) {
  CheckIOResult();
  if (FileBaseName(name) != "*" && PathComponent(name, 'E') != ".*") return FileNameExists(name);
  TSearchRecord search;
  platform::FindEntry entry;
  const bool found = FileSearchFirst(name, platform::kFileAttrAny, search, entry) == 0;
  FileSearchClose(search);
  return found;
}

int64_t FileSizeByName(const std::string& name) {
  CheckIOResult();
  if (name.empty()) return 0;
  TSearchRecord search;
  platform::FindEntry entry;
  const bool found = FileSearchFirst(name, platform::kFileAttrAny, search, entry) == 0;
  FileSearchClose(search);
  return found ? entry.size : 0;
}

int32_t RecordCountOfFile(const std::string& name) {
  int16_t channel = 0;
  OpenChannel(name, RecordKindOfFile(name), channel, kAccessRead);  // kind 0: the box of text 3
  if (channel == 0) return 0;
  const int32_t count = FileRecordCount(ChannelFiles[channel]);
  CloseChannel(channel);
  return count;
}

void CreateFileIfMissing(const std::string& name) {
  if (!FileExists(name)) CreateEmptyFile(name);
}

void RenameFileReplacing(const std::string& oldName, const std::string& newName) {
  MoveFileReplacing(oldName, newName);
}

bool FolderOfFileExists(const std::string& name) {
  if (name.empty()) return false;
  const std::string folder = FolderOfPath(name);
  return folder.empty() || FolderExists(folder);
}

std::string ChangeFileExtension(const std::string& name, const std::string& extension) {
  std::string folder, base, ext;
  SplitPathComponents(name, folder, base, ext);
  return folder + base + extension;
}

std::string BackupNameOfFile(const std::string& name) { return ChangeFileExtension(name, ".BAK"); }

// ---- Records and boxes ------------------------------------------------------------------

void ClearVectorRecord(TPathRecord& record) { record = TPathRecord{}; }

void InitBoundingBox(TBox3D& box) {
  box.min = TPathRecord{1, kEmptyBox, kEmptyBox, 0.0f};
  box.max = TPathRecord{5, -kEmptyBox, -kEmptyBox, 0.0f};
}

void InitBoundingBox2D(TBox2D& box) {
  box.min = TPathRecord2D{1, kEmptyBox, kEmptyBox};
  box.max = TPathRecord2D{5, -kEmptyBox, -kEmptyBox};
}

void PathRecordFrom2D(TPathRecord& record, const TPathRecord2D& from) {
  record = TPathRecord{from.kind, from.x, from.y, 0.0f};
}

void RecordFileExtents(const std::string& name, TBox3D& box) {
  InitBoundingBox(box);
  const uint8_t kind = RecordKindOfFile(name);
  if (!IsPathKind(kind)) return;
  int16_t channel = 0;
  OpenChannel(name, kind, channel, kAccessRead);
  if (channel == 0) return;
  if (kind == kChannelPath) {
    MeasureExtents<TPathRecord>(channel, box);
  } else {
    MeasureExtents<TPathRecord2D>(channel, box);
  }
  box.min.kind = 1;
  box.max.kind = 5;
  CloseChannel(channel);
}

// ---- Whole-file operations ------------------------------------------------------------

bool CopyVectorFile(const std::string& source, const std::string& target, uint8_t options, int16_t colour) {
  const bool draw = (options & kCopyDraw) != 0;
  const bool create = (options & kCopyCreate) != 0;
  if (draw) HideCrosshair();
  const uint8_t sourceKind = RecordKindOfFile(source);
  const uint8_t targetKind = RecordKindOfFile(target);
  if (!IsPathKind(sourceKind) || !IsPathKind(targetKind)) return false;
  int16_t in = 0, out = 0;
  OpenChannel(source, sourceKind, in, kAccessRead);
  if (in == 0) return false;
  // A new target is written beside the old one and replaces it at the end.
  Rewrite rw{target, TempNameFor(target), targetKind, in, 0};
  OpenChannel(create ? rw.temp : target, uint8_t(targetKind + (create ? 1 : 0)), out, kAccessReadWrite);
  bool complete = false;
  if (out != 0) {
    rw.out = out;
    const int32_t count = FileRecordCount(ChannelFiles[in]);
    const int32_t before = create ? 0 : FileRecordCount(ChannelFiles[out]);
    if (count > 0) {
      if (!draw && PathHooks.ProgressStart) PathHooks.ProgressStart(count);
      if (!create) SeekChannelEnd(out);
    }
    CopyPage page(sourceKind == kChannelPath, targetKind == kChannelPath);
    const CopyEnd end = CopyRecords(in, out, page, options, colour);
    if (end == CopyEnd::WriteShort) ShowErrorText(kTextShortWrite);
    complete = end == CopyEnd::Complete;
    if (create) {
      complete = FinishRewrite(rw, complete);  // closes the source too
      in = 0;
    } else {
      // An append that failed half-way is taken back: the target keeps
      // exactly what it held, so the caller may keep the source and retry.
      if (!complete) {
        SeekChannel(out, before);
        FileTruncate(ChannelFiles[out]);
      }
      CloseChannel(out);
    }
  }
  if (in != 0) CloseChannel(in);
  if (draw && PathHooks.FlushPathPolyline) PathHooks.FlushPathPolyline();
  return complete;
}

void TransformVectorFile(const std::string& name, const TPathRecord2D& centre, const TPathRecord2D& parameter,
                         uint8_t mode) {
  if (mode < 1 || mode > 4) return;  // no such change: the file is left alone
  Rewrite rw;
  if (!OpenRewrite(name, rw)) return;
  const PagesEnd end = rw.kind == kChannelPath ? TransformPages<TPathRecord>(rw, centre, parameter, mode)
                                               : TransformPages<TPathRecord2D>(rw, centre, parameter, mode);
  const bool replaced = FinishRewrite(rw, end == PagesEnd::Complete);
  // A failed read was reported by the read itself; anything else that kept
  // the new file from replacing the old one is a write failure.
  if (!replaced && end != PagesEnd::ReadFailed) ShowErrorText(kTextShortWrite);
}

void RotateVectorFile(const std::string& name, const TPathRecord2D& centre, float angle) {
  Rewrite rw;
  if (!OpenRewrite(name, rw)) return;
  const bool complete = rw.kind == kChannelPath ? RotatePages<TPathRecord>(rw, centre, angle)
                                                : RotatePages<TPathRecord2D>(rw, centre, angle);
  FinishRewrite(rw, complete);
}

}  // namespace core
