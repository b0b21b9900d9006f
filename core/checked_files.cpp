/*
 * Wraps typed and text file access in two error protocols that share the same low-level
 * primitives. In the checked set, each primitive's error becomes the pending error number. On
 * failure, `Fail` reports that number (on screen and in the journal), sets `IoErrorCode` to a
 * fixed code and writes a journal line. The quiet set only sets `FileErrorState`. Files must be
 * assigned a name before they are opened, and text files read ahead in 64 KiB chunks until
 * `ResetTextState` drops the buffer. A test can arm one fault with `InjectFileFault`, and the next
 * primitive of that kind takes it in place of its real result.
 */
#include "core/checked_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/string_helpers.hpp"
#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "core/program_folders.hpp"

namespace core {

// The checked set's code (1001..1011) of its last failure, set by `Fail`; successful calls never
// clear it.
int32_t IoErrorCode = 0;
// Set only by the quiet set and cleared only by `ResetCheckedFilesState`.
int16_t FileErrorState = 0;

namespace {

// Cleared by `CheckIOResult`; overwritten by every `Primitive` call, a success included.
int gPending = 0;              // the pending error number of the last primitive
bool gInLogFileError = false;  // a failure while journalling writes no further line
// At most one armed fault; taking it disarms it.
FaultPoint gFault = FaultPoint::None;
int gFaultError = 0;
std::string gFaultName;  // when set, only a primitive on a file whose name ends so takes the fault

// Counts the CR LF too.
constexpr size_t kJournalLineMax = 80;
constexpr size_t kTextChunk = 65536;
// The text `MarkLogLineCancelled` appends to a line it marks.
constexpr const char* kCancelMark = ": AbbruchEsc";

// Journal texts that describe a failed operation start with a double quote.
std::string Arrow(const std::string& text) { return "\"" + text; }

// A fault injected by a test takes the place of the next primitive of its kind.
bool TakeFault(FaultPoint point, int& err, std::string_view name = {}) {
  // `None` never matches, so `Primitive(FaultPoint::None, ...)` never takes a fault.
  if (point == FaultPoint::None || gFault != point) return false;
  // A primitive called without a name (read, open, close, seek) never takes a fault armed with a
  // name ending, since an empty view ends with no non-empty text.
  if (!gFaultName.empty() && !name.ends_with(gFaultName)) return false;
  err = gFaultError;
  gFault = FaultPoint::None;
  gFaultName.clear();
  return true;
}

// Runs a primitive's result through the pending error number; true on success.
bool Primitive(FaultPoint point, int err) {
  // Most callers pass `None` because the fault was already taken inside the primitive; only
  // `AppendWholeFile`'s open takes one here.
  int injected = 0;
  if (TakeFault(point, injected)) err = injected;
  gPending = err;
  return err == 0;
}

// The failure protocol of the checked set.
void Fail(int32_t code, const std::string& text) {
  // The order gives two journal lines per failure: "IOResult n" from the pending number, then the
  // caller's text.
  CheckIOResult();
  IoErrorCode = code;
  LogFileError(0, text);
}

// Every access other than read opens for read and write.
platform::OpenMode OpenModeOf(uint8_t access) {
  return access == kAccessRead ? platform::OpenMode::Read : platform::OpenMode::ReadWrite;
}

int OpenStream(platform::FileStream& s, const std::string& name, platform::OpenMode mode) {
  return s.Open(name, mode);
}

// Zero-padded to four digits: 7 gives "0007"; 65535 still fits the buffer.
std::string CodeField(uint16_t code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04u", unsigned(code));
  return buf;
}

// "a/b\c.txt" gives "c.txt"; a name with no separator is returned whole.
std::string NamePartOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- Record primitives shared by the checked and the quiet set -----------------

int ReadBlock(TFile& f, void* buffer, int64_t count, int64_t& read) {
  read = 0;
  if (!f.stream.IsOpen()) return EBADF;
  // A count of zero or less succeeds with nothing read and takes no fault.
  if (count <= 0) return 0;
  int err = 0;
  if (TakeFault(FaultPoint::Read, err)) return err;
  // Only whole records count: with a record size of 4, 10 bytes read give 2.
  const size_t bytes = f.stream.Read(buffer, size_t(count) * size_t(f.recordSize), err);
  read = int64_t(bytes / size_t(f.recordSize));
  return err;
}

int WriteBlock(TFile& f, const void* buffer, int64_t count, int64_t& written) {
  written = 0;
  if (!f.stream.IsOpen()) return EBADF;
  if (count <= 0) return 0;
  // A file opened for reading rejects writes before any fault is taken.
  if (f.accessMode == kAccessRead) return EBADF;
  int err = 0;
  if (TakeFault(FaultPoint::Write, err, f.name)) return err;
  const size_t want = size_t(count) * size_t(f.recordSize);
  const size_t bytes = f.stream.Write(buffer, want, err);
  // A short write without an error counts as a full disk.
  if (err == 0 && bytes != want) err = ENOSPC;
  written = int64_t(bytes / size_t(f.recordSize));
  return err;
}

int OpenRecordFile(TFile& f, int32_t recordSize, uint8_t access, bool create) {
  if (!f.assigned) return EBADF;
  // Closing first makes reopening an open file allowed.
  f.stream.Close();
  // At least 1, so the record divisions in position and size never divide by zero.
  f.recordSize = std::max<int32_t>(1, recordSize);
  f.accessMode = create ? uint8_t(kAccessReadWrite) : access;
  int err = 0;
  if (TakeFault(FaultPoint::Open, err)) return err;
  // The fields are set before the open, so a failed open still leaves the new record size and
  // access.
  return OpenStream(f.stream, f.name, create ? platform::OpenMode::Create : OpenModeOf(access));
}

int CloseRecordFile(platform::FileStream& s) {
  if (!s.IsOpen()) return EBADF;
  int err = 0;
  if (TakeFault(FaultPoint::Close, err)) {
    // An injected close fault still closes the stream.
    s.Close();
    return err;
  }
  return s.Close();
}

// ---- Text primitives --------------------------------------------------------------

// Reads one character; false at the end. A read error is reported through
// the pending number and `failed`.
bool NextChar(TTextFile& f, char& c, bool& failed) {
  failed = false;
  if (f.bufferPos >= f.buffer.size()) {
    // `atEnd` stays set until `ResetTextState`, so a stream is not read again after its end.
    if (f.atEnd || !f.stream.IsOpen()) return false;
    f.buffer.resize(kTextChunk);
    int err = 0;
    size_t n = 0;
    // An injected fault skips the read, so `n` stays 0.
    if (!TakeFault(FaultPoint::Read, err)) n = f.stream.Read(f.buffer.data(), kTextChunk, err);
    f.buffer.resize(n);
    f.bufferPos = 0;
    if (err != 0) {
      // Set directly, so a read error is pending even when the caller never passes through
      // `Primitive`.
      gPending = err;
      failed = true;
      f.atEnd = true;
      return false;
    }
    if (n == 0) {
      f.atEnd = true;
      return false;
    }
  }
  c = f.buffer[f.bufferPos++];
  return true;
}

bool PeekChar(TTextFile& f, char& c) {
  bool failed = false;
  if (!NextChar(f, c, failed)) return false;
  // Steps back over the character just read, which `NextChar` always leaves in the buffer.
  --f.bufferPos;
  return true;
}

// Reads up to `end`; `drop` is skipped. The first maxLength characters are
// kept and the rest of the line is skipped, so that a long line is one read,
// never two. Returns false when a read failed.
bool ReadLineUntil(TTextFile& f, std::string& line, int maxLength, char end, char drop, bool& anyFailed) {
  line.clear();
  anyFailed = false;
  char c;
  for (;;) {
    bool failed = false;
    if (!NextChar(f, c, failed)) {
      if (failed) anyFailed = true;
      break;
    }
    // The end character is consumed but not stored.
    if (c == end) break;
    // With end '\n' and drop '\r', "ab\r\n" gives "ab".
    if (c == drop) continue;
    // Characters past maxLength are read and discarded until the end character.
    if (int(line.size()) < maxLength) line += c;
  }
  return !anyFailed;
}

void ResetTextState(TTextFile& f) {
  // Drops the read-ahead, so the next read starts at the stream's own position.
  f.buffer.clear();
  f.bufferPos = 0;
  f.atEnd = false;
}

}  // namespace

// ---- Pending error number -------------------------------------------------------------

int PendingIOError() { return gPending; }

void SetPendingIOError(int error) { gPending = error; }

// Returns the pending number and clears it; 0 means nothing was pending and nothing is shown.
int CheckIOResult() {
  const int n = gPending;
  gPending = 0;
  if (n == 0) return 0;
  const std::string number = std::to_string(n);
  // Drawn in colour 12 at (8, 20) whenever a screen context state is set (acquired or released);
  // copy mode is restored afterwards.
  if (ScreenDCState != 0) {
    SetDrawMode(13, 12);
    DrawTextXY(8, 20, "IOResult:" + number);
    SetCopyMode();
  }
  LogFileError(0, "IOResult " + number);
  return n;
}

// ---- The checked set -------------------------------------------------------------------

namespace {

// The common part of assigning a name to a file of either kind; false (and
// the error of an empty name) when there is none.
template <typename File>
bool AssignName(File& f, const std::string& name) {
  // An empty name leaves the file as it was (still open, old name) and sets code 1007.
  if (name.empty()) {
    IoErrorCode = 1007;
    LogFileError(0, "Assign(\"leer\")");
    return false;
  }
  f.stream.Close();
  f.name = name;  // a path is as long as it is: a cut one names another file
  f.assigned = true;
  return true;
}

}  // namespace

void FileAssign(TFile& f, const std::string& name) {
  // Only record files clear the pending number on assign; text files reset their read buffer
  // instead.
  if (AssignName(f, name)) gPending = 0;
}

void FileReset(TFile& f, int32_t recordSize, uint8_t accessMode) {
  if (!Primitive(FaultPoint::None, OpenRecordFile(f, recordSize, accessMode, false)))
    Fail(1001, Arrow(" -> Reset() " + f.name));
}

void FileRewrite(TFile& f, int32_t recordSize) {
  if (!Primitive(FaultPoint::None, OpenRecordFile(f, recordSize, kAccessReadWrite, true)))
    Fail(1008, Arrow(" -> Rewrite()"));
}

void FileClose(TFile& f) {
  if (!Primitive(FaultPoint::None, CloseRecordFile(f.stream))) Fail(1004, Arrow(" -> Close()"));
}

// On failure `read` is 0; on success it is clamped to `count`.
void FileBlockRead(TFile& f, void* buffer, int16_t count, int16_t& read) {
  int64_t n = 0;
  const bool ok = Primitive(FaultPoint::None, ReadBlock(f, buffer, count, n));
  read = ok ? int16_t(std::min<int64_t>(n, count)) : 0;
  if (!ok) Fail(1011, Arrow(" -> BlockRead()"));
}

void FileBlockReadLong(TFile& f, void* buffer, int32_t count, int32_t& read) {
  int64_t n = 0;
  const bool ok = Primitive(FaultPoint::None, ReadBlock(f, buffer, count, n));
  read = ok ? int32_t(std::min<int64_t>(n, count)) : 0;
  if (!ok) Fail(1011, Arrow(" -> BlockRdL() " + f.name));
}

void FileBlockWrite(TFile& f, const void* buffer, int16_t count, int16_t& written) {
  int64_t n = 0;
  const bool ok = Primitive(FaultPoint::None, WriteBlock(f, buffer, count, n));
  written = ok ? int16_t(n) : 0;
  if (!ok) Fail(1011, Arrow(" -> BlockWrite()"));
}

void FileBlockWriteLong(TFile& f, const void* buffer, int32_t count, int32_t& written) {
  int64_t n = 0;
  const bool ok = Primitive(FaultPoint::None, WriteBlock(f, buffer, count, n));
  written = ok ? int32_t(n) : 0;
  if (!ok) Fail(1011, Arrow(" -> BlockWrL()"));
}

// The byte offset is record × record size; a negative record gives EINVAL, and a seek fault is
// taken only on an open file.
void FileSeek(TFile& f, int32_t record) {
  int err = f.stream.IsOpen() ? 0 : EBADF;
  if (err == 0 && !TakeFault(FaultPoint::Seek, err))
    err = record < 0 ? EINVAL : f.stream.Seek(int64_t(record) * f.recordSize);
  if (!Primitive(FaultPoint::None, err)) Fail(1010, Arrow(" -> Seek()"));
}

// Whole records from the start, rounded down.
int32_t FileRecordPos(TFile& f) {
  if (!Primitive(FaultPoint::None, f.stream.IsOpen() ? 0 : EBADF)) {
    Fail(1010, Arrow(" -> FilePos()"));
    return 0;
  }
  return int32_t(f.stream.Position() / f.recordSize);
}

int32_t FileRecordCount(TFile& f) {
  int err = f.stream.IsOpen() ? 0 : EBADF;
  int64_t size = 0;
  if (err == 0) size = f.stream.Size(err);
  if (!Primitive(FaultPoint::None, err)) {
    Fail(1010, Arrow(" -> FileSize()"));
    return 0;
  }
  // Rounded down to whole records and capped at INT32_MAX.
  return int32_t(std::min<int64_t>(size / f.recordSize, INT32_MAX));
}

void FileTruncate(TFile& f) {
  // Cuts the file at the current position.
  const int err = f.stream.IsOpen() ? f.stream.Truncate(f.stream.Position()) : EBADF;
  if (!Primitive(FaultPoint::None, err)) Fail(1010, Arrow(" -> Truncate()"));
}

void FileErase(TFile& f) {
  // Erasing needs an assigned, closed file; an open one gives EBUSY.
  int err = !f.assigned ? EBADF : f.stream.IsOpen() ? EBUSY : 0;
  if (err == 0) err = platform::DeleteFile(f.name);
  if (!Primitive(FaultPoint::None, err)) Fail(1005, Arrow(" -> Erase()"));
}

void FileRename(TFile& f, const std::string& newName) {
  int err = !f.assigned ? EBADF : f.stream.IsOpen() ? EBUSY : 0;
  if (err == 0 && !TakeFault(FaultPoint::Rename, err)) err = platform::RenameFile(f.name, newName);
  if (!Primitive(FaultPoint::None, err)) {
    Fail(1006, Arrow(" -> ReName(" + newName + ")"));
    return;
  }
  // The name changes only on success, so after a failure the file still names the old path.
  f.name = newName;
}

// One rename: the target is replaced in the same step, never erased first,
// so a failure leaves both files as they were.
void MoveFileReplacing(const std::string& oldName, const std::string& newName) {
  int err = 0;
  if (!TakeFault(FaultPoint::Rename, err)) err = platform::RenameFile(oldName, newName);
  if (!Primitive(FaultPoint::None, err)) Fail(1006, Arrow(" -> ReNameFile(" + oldName + "," + newName + ")"));
}

void FileSetAttributes(const std::string& name, uint32_t attributes) {
  if (!Primitive(FaultPoint::None, platform::SetFileAttributes(name, attributes)))
    Fail(1009, Arrow(" -> SetFAttr()"));
}

void TextFileAssign(TTextFile& f, const std::string& name) {
  // The buffer is reset only when the name was accepted.
  if (AssignName(f, name)) ResetTextState(f);
}

bool TextFileReset(TTextFile& f) {
  ResetTextState(f);
  // Clearing `writing` makes `TextWriteLine` refuse this file.
  f.writing = false;
  int err = f.assigned ? 0 : EBADF;
  if (err == 0 && !TakeFault(FaultPoint::Open, err)) err = f.stream.Open(f.name, platform::OpenMode::Read);
  if (!Primitive(FaultPoint::None, err)) {
    Fail(1003, Arrow(" -> ResetTX()"));
    return false;
  }
  return true;
}

namespace {

// Shared by rewrite (create) and append; either failure gets code 1002.
void OpenTextForWriting(TTextFile& f, platform::OpenMode mode, const char* journalText) {
  ResetTextState(f);
  f.writing = true;
  int err = f.assigned ? 0 : EBADF;
  if (err == 0 && !TakeFault(FaultPoint::Open, err)) err = f.stream.Open(f.name, mode);
  if (!Primitive(FaultPoint::None, err)) Fail(1002, Arrow(journalText));
}

}  // namespace

void TextFileRewrite(TTextFile& f) { OpenTextForWriting(f, platform::OpenMode::Create, " -> RewriteT()"); }

void TextFileAppend(TTextFile& f) { OpenTextForWriting(f, platform::OpenMode::Append, " -> Append()"); }

void TextFileClose(TTextFile& f) {
  ResetTextState(f);
  if (!Primitive(FaultPoint::None, CloseRecordFile(f.stream))) Fail(1004, Arrow(" -> Close()"));
}

// True at the end, on a read error or on an unopened file; nothing is consumed.
bool TextFileEof(TTextFile& f) {
  char c;
  return !PeekChar(f, c);
}

void TextWriteLine(TTextFile& f, const std::string& line) {
  // Only a file opened by rewrite or append may be written.
  int err = f.stream.IsOpen() && f.writing ? 0 : EBADF;
  if (err == 0 && !TakeFault(FaultPoint::Write, err, f.name)) {
    const std::string bytes = line + "\r\n";
    if (f.stream.Write(bytes.data(), bytes.size(), err) != bytes.size() && err == 0) err = ENOSPC;
  }
  if (!Primitive(FaultPoint::None, err)) Fail(1011, Arrow(" -> WriteLn()"));
}

// LF, CR and CR LF each end a line: "a\r\nb" gives "a", then "b". The peek may load the next
// chunk, so a CR LF split across chunks still counts as one ending.
void TextReadLine(TTextFile& f, std::string& line, int maxLength) {
  line.clear();
  char c;
  bool failed = false;
  while (NextChar(f, c, failed)) {
    if (c == '\n') break;
    if (c == '\r') {
      char next;
      if (PeekChar(f, next) && next == '\n') ++f.bufferPos;
      break;
    }
    if (int(line.size()) < maxLength) line += c;
  }
  // The end of the file is not a failure: the line read so far is returned.
  if (failed) Fail(1007, Arrow(" -> ReadLn()"));
}

void TextReadLineLf(TTextFile& f, std::string& line, int maxLength) {
  bool failed = false;
  if (!ReadLineUntil(f, line, maxLength, '\n', '\r', failed)) Fail(1007, Arrow(" -> ReadLnU()"));
}

void TextReadLineCr(TTextFile& f, std::string& line, int maxLength) {
  bool failed = false;
  if (!ReadLineUntil(f, line, maxLength, '\r', '\n', failed)) Fail(1007, Arrow(" -> ReadLnU()"));
}

// 1 selects CR, 2 LF, any other value all three endings.
void TextReadLineByEnding(TTextFile& f, int ending, std::string& line, int maxLength) {
  if (ending == 1) TextReadLineCr(f, line, maxLength);
  else if (ending == 2) TextReadLineLf(f, line, maxLength);
  else TextReadLine(f, line, maxLength);
}

// ---- The journal ----------------------------------------------------------------------

// The whole line, CR LF included, is at most 80 bytes: a long text is cut,
// never the line end, so the next entry starts on its own line.
std::string JournalLine(uint16_t code, const std::string& text) {
  std::string line;
  line.reserve(kJournalLineMax);
  // For example "#0007 : text".
  line.append("#").append(CodeField(code)).append(" : ").append(text);
  // Cut to 78 so that with CR LF the line is 80 bytes.
  if (line.size() > kJournalLineMax - 2) line.resize(kJournalLineMax - 2);
  line.append("\r\n");
  return line;
}

void LogFileError(uint16_t code, const std::string& text) {
  // A failure while journalling calls `Fail` again, which lands here and returns, so journalling
  // never recurses.
  if (gInLogFileError) return;
  gInLogFileError = true;
  const int32_t kept = IoErrorCode;
  // Cleared so that the checks below see only the journal's own failures.
  IoErrorCode = 0;
  TFile journal;
  FileAssign(journal, FolderJoin(WorkFolder, kJournalName));
  // Record size 1 makes records bytes. A missing journal is not created: the reset fails, nothing
  // is written and `IoErrorCode` keeps the journal's failure code.
  FileReset(journal, 1, kAccessReadWrite);
  if (IoErrorCode == 0) {
    std::string line = JournalLine(code, text);
    const int32_t size = FileRecordCount(journal);
    // A journal that ends in an unterminated fragment (a write cut short)
    // gets a line end first, so that the new line starts on its own.
    if (size > 0) {
      char last = '\n';
      int32_t read = 0;
      FileSeek(journal, size - 1);
      FileBlockReadLong(journal, &last, 1, read);
      // A journal ending in "...abc" gets CR LF before the new line.
      if (read == 1 && last != '\n') line.insert(0, "\r\n");
    }
    FileSeek(journal, size);
    int32_t written = 0;
    FileBlockWriteLong(journal, line.data(), int32_t(line.size()), written);
    FileClose(journal);
    // The caller's code comes back only when journalling succeeded.
    if (IoErrorCode == 0) IoErrorCode = kept;
  }
  gInLogFileError = false;
}

// A space, then the texts of `DateText` and `TimeText`, follow the text.
void LogJournalText(const std::string& text) { LogFileError(0, text + " " + DateText() + TimeText()); }

// Marks the journal's last line as cancelled when it carries `code`; otherwise appends a new
// cancel line. It has no recursion guard and leaves `IoErrorCode` at the journal's failure code
// when the journal cannot be opened.
void MarkLogLineCancelled(uint16_t code) {
  const int32_t kept = IoErrorCode;
  IoErrorCode = 0;
  TFile journal;
  FileAssign(journal, FolderJoin(WorkFolder, kJournalName));
  FileReset(journal, 1, kAccessReadWrite);
  if (IoErrorCode != 0) return;
  const int32_t size = FileRecordCount(journal);
  // At most the last 160 bytes are read, enough to hold two full lines.
  const int32_t from = std::max<int32_t>(0, size - int32_t(kJournalLineMax) * 2);
  std::string tail(size_t(size - from), '\0');
  int32_t read = 0;
  FileSeek(journal, from);
  FileBlockReadLong(journal, tail.data(), int32_t(tail.size()), read);
  tail.resize(size_t(read));
  // The last line: from after the CR LF before the final one.
  std::string body = tail;
  // The final CR LF is dropped so that `rfind` finds the separator before the last line.
  if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0) body.resize(body.size() - 2);
  // The tail "#0000 : x\r\n#0003 : y\r\n" gives the last line "#0003 : y".
  const size_t lineStart = body.rfind("\r\n") == std::string::npos ? 0 : body.rfind("\r\n") + 2;
  const std::string lastLine = body.substr(lineStart);
  // The key is the line prefix without CR LF, such as "#0003 : ".
  std::string key = JournalLine(code, "");  // "#0123 : "
  key.resize(key.size() - 2);
  std::string replacement;
  int32_t writeAt = size;
  if (lastLine.compare(0, key.size(), key) == 0) {
    // A line already marked is left as it is.
    if (lastLine.find(kCancelMark) != std::string::npos) {
      FileClose(journal);
      IoErrorCode = kept;
      return;
    }
    std::string marked = lastLine + " " + kCancelMark;
    // The line is cut to 65 characters so that, with the space and the 12-character mark, it is 78
    // bytes before CR LF.
    if (marked.size() > kJournalLineMax - 2) marked = lastLine.substr(0, kJournalLineMax - 3 - std::string(kCancelMark).size()) + " " + kCancelMark;
    replacement = marked + "\r\n";
    // The marked line overwrites the old one from its first byte in the file.
    writeAt = from + int32_t(lineStart);
  } else {
    replacement = JournalLine(code, "AbbruchEsc");
    // A journal that does not end with a line end gets one first.
    if (!tail.empty() && tail.back() != '\n') replacement.insert(0, "\r\n");
  }
  FileSeek(journal, writeAt);
  int32_t written = 0;
  FileBlockWriteLong(journal, replacement.data(), int32_t(replacement.size()), written);
  // Drops any bytes past the written text.
  FileTruncate(journal);
  FileClose(journal);
  if (IoErrorCode == 0) IoErrorCode = kept;
}

// ---- Directory search and path names ------------------------------------------------

bool FileNameExists(const std::string& name) { return !name.empty() && platform::FileExists(name); }
bool FileExistsPlain(const std::string& name) { return FileNameExists(name); }
bool FileExistsNoWildcard(const std::string& name) { return FileNameExists(name); }

int FileSearchFirst(const std::string& pattern, uint32_t attributeMask, TSearchRecord& search,
                    platform::FindEntry& entry) {
  // The search record is reset first; the result is 0 on a match, -1 otherwise.
  search = TSearchRecord{};
  return platform::FindFirst(pattern, attributeMask, search, entry) == 0 ? 0 : -1;
}

int FileSearchNext(TSearchRecord& search, platform::FindEntry& entry) {
  // Calling Next without a successful First returns -1.
  if (!search.started) return -1;
  return platform::FindNext(search, entry) == 0 ? 0 : -1;
}

void FileSearchClose(TSearchRecord& search) {
  if (search.started) platform::FindClose(search);
}

bool FolderExists(const std::string& path) { return platform::FolderExists(path); }

void CreateFolderPath(const std::string& path) { platform::MakeFolderPath(path); }

std::string ExpandToFullPath(const std::string& name) { return platform::FullPath(name); }

// For "a/b.c.txt": 'D' gives "a/", 'E' gives ".txt", 'N' gives "b.c"; any other letter returns
// `unchanged`.
std::string PathComponent(const std::string& path, char part, const std::string& unchanged) {
  switch (part) {
    case 'D': {
      const size_t slash = path.find_last_of("/\\");
      return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    case 'E': {
      const std::string name = NamePartOf(path);
      const size_t dot = name.rfind('.');
      // ".cfg" has the extension ".cfg" here although its base name is empty.
      return dot == std::string::npos ? std::string() : name.substr(dot);
    }
    case 'N': return FileBaseName(path);
    default: return unchanged;
  }
}

std::string FolderOfPath(const std::string& path) { return PathComponent(path, 'D'); }

// The name without its folder and without the part from its last dot on;
// empty when the name has no dot after its first character.
namespace {

// The file name up to its last (or first) dot; empty when that dot is the
// name's first character or there is none.
std::string NameBeforeDot(const std::string& path, bool firstDot) {
  const std::string name = NamePartOf(path);
  const size_t dot = firstDot ? name.find('.') : name.rfind('.');
  // A leading dot counts as no dot: ".cfg" gives an empty name.
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(0, dot);
}

// `firstDot` affects only the name; the extension always starts at the last dot, so "a.b.c" gives
// "a" and ".c" and ".b" is in neither.
void SplitPath(const std::string& path, bool firstDot, std::string& folder, std::string& name, std::string& ext,
               size_t maxFolder, size_t maxName, size_t maxExt) {
  folder = PathComponent(path, 'D').substr(0, maxFolder);
  name = NameBeforeDot(path, firstDot).substr(0, maxName);
  ext = PathComponent(path, 'E').substr(0, maxExt);
}

}  // namespace

std::string FileBaseName(const std::string& path) { return NameBeforeDot(path, false); }

std::string UpperFileExtension(const std::string& path) {
  std::string ext = PathComponent(path, 'E');
  // Upper-cased by `UpperCaseGerman`; the dot stays.
  UpperCaseGerman(ext);
  return ext;
}

void SplitPathComponents(const std::string& path, std::string& folder, std::string& name, std::string& ext,
                         size_t maxFolder, size_t maxName, size_t maxExt) {
  SplitPath(path, false, folder, name, ext, maxFolder, maxName, maxExt);
}

std::string ProgramFileName() { return platform::ExecutableFolder() + "holvane"; }

void ChangeFolder(const std::string& path) { platform::SetCurrentFolder(path); }

// ---- The quiet set --------------------------------------------------------------------

void ResetChecked(TFile& f, int32_t recordSize, uint8_t accessMode) {
  gPending = 0;
  if (OpenRecordFile(f, recordSize, accessMode, false) != 0) FileErrorState = 1001;
}

// Unlike `TextFileReset`, it leaves the pending number untouched.
bool TextResetChecked(TTextFile& f) {
  ResetTextState(f);
  f.writing = false;
  int err = f.assigned ? 0 : EBADF;
  if (err == 0 && !TakeFault(FaultPoint::Open, err)) err = f.stream.Open(f.name, platform::OpenMode::Read);
  if (err != 0) FileErrorState = 1001;
  return err == 0;
}

void RewriteChecked(TFile& f, int32_t recordSize) {
  gPending = 0;
  if (OpenRecordFile(f, recordSize, kAccessReadWrite, true) != 0) FileErrorState = 1008;
}

void CloseChecked(TFile& f) {
  gPending = 0;
  if (CloseRecordFile(f.stream) != 0) FileErrorState = 1004;
}

void BlockReadChecked(TFile& f, void* buffer, int32_t count, int32_t& read) {
  int64_t n = 0;
  const int err = ReadBlock(f, buffer, count, n);
  read = err == 0 ? int32_t(n) : 0;
  if (err != 0) FileErrorState = 1011;
}

void BlockWriteChecked(TFile& f, const void* buffer, int32_t count, int32_t& written) {
  int64_t n = 0;
  const int err = WriteBlock(f, buffer, count, n);
  written = err == 0 ? int32_t(n) : 0;
  if (err != 0) FileErrorState = 1011;
}

void ReadLineLfChecked(TTextFile& f, std::string& line, int maxLength) {
  bool failed = false;
  if (!ReadLineUntil(f, line, maxLength, '\n', '\r', failed)) {
    // `NextChar` set the pending number; clearing it keeps a later `CheckIOResult` from reporting
    // this error.
    gPending = 0;
    FileErrorState = 1007;
  }
}

void DeleteFileChecked(const std::string& name) {
  // A missing file is not an error.
  if (!FileNameExists(name)) return;
  if (platform::DeleteFile(name) != 0) FileErrorState = 1001;
}

// One rename in place of delete-then-rename: the target is never missing.
void RenameFileChecked(const std::string& oldName, const std::string& newName) {
  int err = 0;
  if (!TakeFault(FaultPoint::Rename, err)) err = platform::RenameFile(oldName, newName);
  if (err != 0) FileErrorState = 1006;
}

// 0 for an empty name, for no match and for an empty file alike; a pattern gives the size of its
// first match.
int64_t FileByteSize(const std::string& name) {
  gPending = 0;
  if (name.empty()) return 0;
  TSearchRecord search;
  platform::FindEntry entry;
  if (FileSearchFirst(name, platform::kFileAttrAny, search, entry) != 0) return 0;
  FileSearchClose(search);
  return entry.size;
}

std::string FileNamePart(const std::string& name, char part, const std::string& unchanged) {
  // 'N' here stops at the first dot: "a.b.c" gives "a", where `PathComponent` gives "a.b".
  return part == 'N' ? NameBeforeDot(name, true) : PathComponent(name, part, unchanged);
}

void SplitFilePath(const std::string& path, std::string& folder, std::string& name, std::string& ext,
                   size_t maxFolder, size_t maxName, size_t maxExt) {
  SplitPath(path, true, folder, name, ext, maxFolder, maxName, maxExt);
}

// ---- Deleting and creating -------------------------------------------------------------

bool CreateEmptyFile(const std::string& name) {
  // On success the earlier `IoErrorCode` is restored; on failure the failure's code stays.
  const int32_t before = IoErrorCode;
  IoErrorCode = 0;
  TFile f;
  FileAssign(f, name);
  FileRewrite(f, 1);
  // Closed only when the rewrite opened it.
  if (IoErrorCode == 0) FileClose(f);
  const bool ok = IoErrorCode == 0;
  if (ok) IoErrorCode = before;
  return ok;
}

void DeleteFileIfExists(const std::string& name) {
  if (!FileNameExists(name)) return;
  TFile f;
  FileAssign(f, name);
  FileErase(f);
}

void DeleteFileIfExists2(const std::string& name) {
  // A name with '*' or '?' deletes each match in the pattern's folder. Delete errors are ignored
  // here and the pending number is cleared.
  if (name.find('*') != std::string::npos || name.find('?') != std::string::npos) {
    const std::string folder = PathComponent(name, 'D');
    TSearchRecord search;
    platform::FindEntry entry;
    for (int r = FileSearchFirst(name, 0, search, entry); r == 0; r = FileSearchNext(search, entry))
      platform::DeleteFile(folder + entry.name);
    FileSearchClose(search);
  } else if (FileNameExists(name)) {
    platform::DeleteFile(name);
  }
  gPending = 0;
}

void DeleteFileIfPresent(const std::string& name) {
  // Errors are ignored and the pending number is left as it was.
  if (FileNameExists(name)) platform::DeleteFile(name);
}

// The whole source is held in memory. A read failure is reported as a reset of the source (1001),
// a write failure by `WriteWholeFile`.
bool CopyWholeFile(const std::string& from, const std::string& to) {
  std::string bytes;
  int err = 0;
  if (!TakeFault(FaultPoint::Read, err)) err = platform::ReadWholeFile(from, bytes);
  // A read that came back short (the file changed under it) must not replace the target.
  if (err == 0 && int64_t(bytes.size()) != platform::FileSize(from)) err = EIO;
  if (!Primitive(FaultPoint::None, err)) {
    Fail(1001, Arrow(" -> Reset() " + from));
    return false;
  }
  return WriteWholeFile(to, bytes);
}

bool WriteWholeFile(const std::string& to, std::string_view bytes) {
  int err = 0;
  // The write fault can be restricted to this target name.
  if (!TakeFault(FaultPoint::Write, err, to)) err = platform::WriteFileReplacing(to, bytes);
  if (!Primitive(FaultPoint::None, err)) {
    Fail(1011, Arrow(" -> BlockWrite()"));
    return false;
  }
  return true;
}

bool AppendWholeFile(const std::string& from, const std::string& to) {
  std::string bytes;
  int err = 0;
  if (!TakeFault(FaultPoint::Read, err)) err = platform::ReadWholeFile(from, bytes);
  if (!Primitive(FaultPoint::None, err)) {
    Fail(1001, Arrow(" -> Reset() " + from));
    return false;
  }
  // An empty source succeeds without opening the target.
  if (bytes.empty()) return true;
  platform::FileStream out;
  // The Open fault is taken here, after the open itself, and replaces its result.
  if (!Primitive(FaultPoint::Open, out.Open(to, platform::OpenMode::Append))) {
    Fail(1008, Arrow(" -> Append() " + to));
    return false;
  }
  // The length is kept so that a failed append can be cut back to it.
  const int64_t before = out.Size(err);
  const bool sized = err == 0;  // nothing is written to a file of unknown length
  size_t written = 0;
  if (sized && !TakeFault(FaultPoint::Write, err, to)) written = out.Write(bytes.data(), bytes.size(), err);
  // Synced only after a full write; a sync error counts as a failure.
  if (err == 0 && written == bytes.size()) err = out.Sync();
  if (!Primitive(FaultPoint::None, err) || written != bytes.size()) {
    // Cutting back to the old length removes a partial append, leaving the target as it was.
    if (sized) out.Truncate(before);
    out.Close();
    Fail(1011, Arrow(" -> BlockWrite()"));
    return false;
  }
  out.Close();
  return true;
}

bool LinkOrCopyFile(const std::string& from, const std::string& to) {
  int err = 0;
  if (!TakeFault(FaultPoint::Link, err)) err = platform::MakeHardLink(from, to);
  // These errors fall back to copying, with the pending number cleared; any other error fails with
  // code 1006.
  if (err == EPERM || err == ENOTSUP || err == EXDEV) {
    gPending = 0;
    return CopyWholeFile(from, to);
  }
  if (!Primitive(FaultPoint::None, err)) {
    Fail(1006, Arrow(" -> Link(" + from + "," + to + ")"));
    return false;
  }
  return true;
}

// An empty `nameEnding` lets any primitive of that kind take the fault.
void InjectFileFault(FaultPoint point, int error, std::string_view nameEnding) {
  gFault = point;
  gFaultError = error;
  gFaultName = nameEnding;
}

// Puts every error number and the armed fault back to the start state.
void ResetCheckedFilesState() {
  IoErrorCode = 0;
  FileErrorState = 0;
  gPending = 0;
  gInLogFileError = false;
  gFault = FaultPoint::None;
  gFaultError = 0;
  gFaultName.clear();
}

}  // namespace core
