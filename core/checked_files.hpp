#pragma once
// Error-checking file operations and the journal "MENUREC.TXT".
//
// Every file the program touches goes through here. None of the operations
// throws or stops the program: each performs one primitive operation, and
// when it fails it reports the failure on the screen ("IOResult:" at (8, 20))
// and in the journal (two lines), stores its code in IoErrorCode (1001 open ..
// 1011 block read or write) and returns a neutral result (0, false). Callers
// set IoErrorCode to 0 before a sequence and test it afterwards.
//
// The quiet set (ResetChecked ...) stores its codes in FileErrorState and
// neither draws nor journals.
//
// Every primitive leaves a pending error number (the errno of its failure,
// 0 on success) until CheckIOResult or the quiet set reads it.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_stream.hpp"
#include "platform/files.hpp"

namespace core {

extern int32_t IoErrorCode;
extern int16_t FileErrorState;  // 0 or less: no error

inline constexpr const char* kJournalName = "MENUREC.TXT";

// Access modes of an opening: 0 read only, 1 write only, 2 read and write.
enum : uint8_t { kAccessRead = 0, kAccessWrite = 1, kAccessReadWrite = 2 };

// A file variable: assigned to a name, then opened as a record file whose
// positions, counts and sizes are in records of recordSize bytes.
struct TFile {
  std::string name;  // as assigned, never cut
  bool assigned = false;
  int32_t recordSize = 1;
  uint8_t accessMode = kAccessReadWrite;
  platform::FileStream stream;
};

// A file read or written line by line.
struct TTextFile {
  std::string name;
  bool assigned = false;
  bool writing = false;
  platform::FileStream stream;
  std::string buffer;  // read-ahead of a file being read
  size_t bufferPos = 0;
  bool atEnd = false;
};

// ---- Pending error number ----------------------------------------------------
int PendingIOError();              // peeks without clearing
void SetPendingIOError(int error);  // the primitives' own report
// Reads and clears the pending error; when it is not 0 draws "IOResult:" and
// the number at (8, 20) in colour 12 and journals "IOResult " + number.
int CheckIOResult();

// ---- The checked set -----------------------------------------------------------
void FileAssign(TFile& f, const std::string& name);
void FileReset(TFile& f, int32_t recordSize, uint8_t accessMode = kAccessReadWrite);
void FileRewrite(TFile& f, int32_t recordSize);
void FileClose(TFile& f);
void FileBlockRead(TFile& f, void* buffer, int16_t count, int16_t& read);
void FileBlockReadLong(TFile& f, void* buffer, int32_t count, int32_t& read);
void FileBlockWrite(TFile& f, const void* buffer, int16_t count, int16_t& written);
void FileBlockWriteLong(TFile& f, const void* buffer, int32_t count, int32_t& written);
void FileSeek(TFile& f, int32_t record);  // position in records; 1010 on failure
int32_t FileRecordPos(TFile& f);
int32_t FileRecordCount(TFile& f);
void FileTruncate(TFile& f);              // cuts the file at the current position; 1010
void FileErase(TFile& f);
void FileRename(TFile& f, const std::string& newName);
void MoveFileReplacing(const std::string& oldName, const std::string& newName);
void FileSetAttributes(const std::string& name, uint32_t attributes);

void TextFileAssign(TTextFile& f, const std::string& name);
bool TextFileReset(TTextFile& f);
void TextFileRewrite(TTextFile& f);
void TextFileAppend(TTextFile& f);  // opens for writing at the end (creates it)
void TextFileClose(TTextFile& f);
bool TextFileEof(TTextFile& f);
void TextWriteLine(TTextFile& f, const std::string& line);  // the line + CR LF; 1011
void TextReadLine(TTextFile& f, std::string& line, int maxLength);
void TextReadLineLf(TTextFile& f, std::string& line, int maxLength);
void TextReadLineCr(TTextFile& f, std::string& line, int maxLength);
void TextReadLineByEnding(TTextFile& f, int ending, std::string& line, int maxLength);

// ---- The journal -----------------------------------------------------------------
// Appends "#" + code (four digits, five from 10000) + " : " + text, cut so
// that the line with its CR LF is at most 80 bytes.
void LogFileError(uint16_t code, const std::string& text);
// LogFileError (0, text + " " + date + time).
void LogJournalText(const std::string& text);
// The journal line as LogFileError writes it.
std::string JournalLine(uint16_t code, const std::string& text);
// Marks the journal's last line of that code as cancelled with Esc, or
// appends "#code : AbbruchEsc" when the last line is another one.
void MarkLogLineCancelled(uint16_t code);

// ---- Directory search and path names ------------------------------------------
using TSearchRecord = platform::FindState;
bool FileNameExists(const std::string& name);  // a file of exactly this name; no wildcards
bool FileExistsPlain(const std::string& name);
bool FileExistsNoWildcard(const std::string& name);
int FileSearchFirst(const std::string& pattern, uint32_t attributeMask, TSearchRecord& search,
                    platform::FindEntry& entry);
int FileSearchNext(TSearchRecord& search, platform::FindEntry& entry);
void FileSearchClose(TSearchRecord& search);
bool FolderExists(const std::string& path);
void CreateFolderPath(const std::string& path);
std::string ExpandToFullPath(const std::string& name);
// 'D' the folder with its trailing separator, 'E' the extension with its dot,
// 'N' the base name (FileBaseName); any other letter gives `unchanged`.
std::string PathComponent(const std::string& path, char part, const std::string& unchanged = {});
// The extension of the name part, dot included, in upper case: for the
// tests by extension, which take names as the disk spells them.
std::string UpperFileExtension(const std::string& path);
std::string FolderOfPath(const std::string& path);
std::string FileBaseName(const std::string& path);
void SplitPathComponents(const std::string& path, std::string& folder, std::string& name, std::string& ext,
                         size_t maxFolder = std::string::npos, size_t maxName = std::string::npos,
                         size_t maxExt = std::string::npos);
std::string ProgramFileName();
void ChangeFolder(const std::string& path);

// ---- The quiet set -------------------------------------------------------------
void ResetChecked(TFile& f, int32_t recordSize, uint8_t accessMode = kAccessReadWrite);
bool TextResetChecked(TTextFile& f);
void RewriteChecked(TFile& f, int32_t recordSize);
void CloseChecked(TFile& f);
void BlockReadChecked(TFile& f, void* buffer, int32_t count, int32_t& read);
void BlockWriteChecked(TFile& f, const void* buffer, int32_t count, int32_t& written);
void ReadLineLfChecked(TTextFile& f, std::string& line, int maxLength);
void DeleteFileChecked(const std::string& name);
void RenameFileChecked(const std::string& oldName, const std::string& newName);
int64_t FileByteSize(const std::string& name);
// As PathComponent, except that 'N' gives the name up to its first dot.
std::string FileNamePart(const std::string& name, char part, const std::string& unchanged = {});
void SplitFilePath(const std::string& path, std::string& folder, std::string& name, std::string& ext,
                   size_t maxFolder = std::string::npos, size_t maxName = std::string::npos,
                   size_t maxExt = std::string::npos);

// ---- Deleting and creating (one primitive, several reporting policies) ----------
bool CreateEmptyFile(const std::string& name);      // checked: 1008
void DeleteFileIfExists(const std::string& name);   // checked: 1005
void DeleteFileIfExists2(const std::string& name);  // quiet; "*" and ".*" looked up; clears the IO error
void DeleteFileIfPresent(const std::string& name);  // silent

// Byte copy of a whole file in place of the target (temporary file, rename);
// false with IoErrorCode set on failure, the target unchanged.
bool CopyWholeFile(const std::string& from, const std::string& to);
// The bytes as a whole file in place of the target, the same way; false with
// IoErrorCode 1011 (reported) on failure, the target unchanged.
bool WriteWholeFile(const std::string& to, std::string_view bytes);
// Adds a whole file to the end of the target (created when missing); a
// failure cuts the target back to its old length, so it never keeps half a
// copy. false with IoErrorCode set on failure.
bool AppendWholeFile(const std::string& from, const std::string& to);

// A second name for a file, for keeping it while another file takes its
// place: a hard link, or where the file system has none (EPERM, ENOTSUP,
// EXDEV: FAT and exFAT sticks, some network shares) a complete copy written
// through a temporary file and flushed. false with IoErrorCode set on
// failure; `to` is then not there.
bool LinkOrCopyFile(const std::string& from, const std::string& to);

// A seam for tests: the next primitive of that kind fails with the error;
// with a name ending, the next one on a file whose name ends so (the
// writes of other files before it go through).
enum class FaultPoint : uint8_t { None, Open, Read, Write, Rename, Close, Seek, Link };
void InjectFileFault(FaultPoint point, int error, std::string_view nameEnding = {});

void ResetCheckedFilesState();

}  // namespace core
