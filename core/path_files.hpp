#pragma once
// Whole path files: the record kind of a file name, small name and existence
// helpers, bounding boxes and the extents of a path file, copying a path file
// into another (also between 13-byte and 9-byte records, optionally drawing
// it), and moving, mirroring, scaling and rotating a path file.
//
// Every operation here reads and writes through buffers of its own, so it may
// be called while another operation holds the shared page buffers. Files
// changed as a whole (TransformVectorFile, RotateVectorFile, CopyVectorFile
// with kCopyCreate) are written to a temporary file in the same folder and
// renamed over the old one only when every page was written: on failure the
// old file stays as it was.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace core {

// The view and progress-bar services the copy and transform operations use.
// They live above core/; app/main.cpp sets them. An empty slot is skipped.
struct PathFileHooks {
  void (*ProgressStart)(int32_t total) = nullptr;
  void (*ProgressStep)(int32_t done) = nullptr;
  void (*ProgressStepPlain)(int32_t done) = nullptr;
  void (*DrawVectorRecord)(const TPathRecord& record) = nullptr;
  void (*FlushPathPolyline)() = nullptr;
};
extern PathFileHooks PathHooks;

// ---- Names and existence ------------------------------------------------------
// The channel kind for reading a file by the last extension of its file-name
// part, compared without regard to case: ".LG1" ".TMP" 1, ".V2R" ".PLI" 3,
// ".SLD" 5, ".RLF" ".TMR" 9, ".VRL" 11. Any other name gives 0 and the error
// box of text 1.
uint8_t RecordKindOfFile(const std::string& name);
// Reports and clears a pending error first. A base name "*" or an extension
// ".*" is answered by a directory search for any entry (folders too);
// anything else by the plain test for a file of exactly that name.
bool FileExists(const std::string& name);
// Bytes, by a directory search; 0 for an empty name or when nothing is found.
int64_t FileSizeByName(const std::string& name);
// Records of the file in the record size of its kind; 0 when it cannot be
// opened (after the error boxes of RecordKindOfFile and OpenChannel).
int32_t RecordCountOfFile(const std::string& name);
void CreateFileIfMissing(const std::string& name);
void RenameFileReplacing(const std::string& oldName, const std::string& newName);
// False for an empty name; a name without folder part is in the current
// folder, which exists.
bool FolderOfFileExists(const std::string& name);
// Folder + base name + extension (the extension with its dot).
std::string ChangeFileExtension(const std::string& name, const std::string& extension);
std::string BackupNameOfFile(const std::string& name);  // extension ".BAK"

// ---- Records and boxes ----------------------------------------------------------
void ClearVectorRecord(TPathRecord& record);
void InitBoundingBox(TBox3D& box);      // kind 1 at +100000, kind 5 at -100000, z 0
void InitBoundingBox2D(TBox2D& box);
void PathRecordFrom2D(TPathRecord& record, const TPathRecord2D& from);  // z := 0
// The extents of a 13-byte or 9-byte path file: its leading box when that is
// wider and higher than 0.1 mm, else measured from its points. A file of
// fewer than two records gives the all-zero box; a name of another kind or a
// file that cannot be opened, the empty box.
void RecordFileExtents(const std::string& name, TBox3D& box);

// ---- Whole-file operations ----------------------------------------------------
// Option bits of CopyVectorFile.
enum : uint8_t {
  kCopyCreate = 1,       // create or empty the target (else append to it)
  kCopyDraw = 4,         // draw each record while copying (else the progress bar runs)
  kCopyNoObjects = 8,    // 13-byte target: leave out kinds 1, 5, 6, 7, 9, 150-157
  kCopyNoPens = 16,      // leave out kind-128 records
};
// Copies the records of a 13-byte or 9-byte path file into a target of either
// form; kind-0 records are dropped, a 9-byte target drops box, object and
// tool records and turns a kind-157 record into a kind-128 record with the
// tool number (z) in x. A short write shows the error box of text 8. True
// when every record was copied; a failed append leaves the target as it was.
bool CopyVectorFile(const std::string& source, const std::string& target, uint8_t options, int16_t colour);
// Changes the points of a path file (kinds 10, 11, 12 and, 13-byte files
// only, 27; the box records 1 and 5 too in modes 1 and 4): 1 moves by
// (parameter x, y); 2 x := parameter x - x; 3 y := parameter y - y; 4 scales
// about the centre by parameter x and y. A short write shows the error box of
// text 8 and leaves the file unchanged.
void TransformVectorFile(const std::string& name, const TPathRecord2D& centre, const TPathRecord2D& parameter,
                         uint8_t mode);
// Rotates the points (kinds 10, 11, 12, 27; 9-byte files 10, 11) about the
// centre, counter-clockwise for a positive angle, and recomputes a leading
// box. No error box.
void RotateVectorFile(const std::string& name, const TPathRecord2D& centre, float angle);

}  // namespace core
