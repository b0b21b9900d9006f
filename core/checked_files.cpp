#include "core/checked_files.hpp"

#include <cstdio>

#include "core/input_polling.hpp"
#include "core/program_folders.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"

namespace core {

uint16_t IoErrorCode = 0;
uint16_t FileErrorState = 0;

namespace {

bool gInLogFileError = false;  // a failure while journalling writes no further line

constexpr size_t kJournalLineMax = 80;

}  // namespace

std::string JournalLine(uint16_t code, const std::string& text) {
  char head[16];
  std::snprintf(head, sizeof head, "#%04u : ", unsigned(code));
  std::string line = head + text + "\r\n";
  if (line.size() > kJournalLineMax) line.resize(kJournalLineMax);
  return line;
}

void LogFileError(uint16_t code, const std::string& text) {
  if (gInLogFileError) return;
  gInLogFileError = true;
  platform::FileStream f;
  if (f.Open(FolderJoin(WorkFolder, kJournalName), platform::OpenMode::Append) == 0) {
    const std::string line = JournalLine(code, text);
    int err = 0;
    f.Write(line.data(), line.size(), err);
  }
  gInLogFileError = false;
}

void LogJournalText(const std::string& text) { LogFileError(0, text + " " + DateText() + TimeText()); }

bool CreateEmptyFile(const std::string& name) {
  platform::FileStream f;
  if (f.Open(name, platform::OpenMode::Create) != 0) {
    IoErrorCode = 1008;
    LogFileError(0, "\" -> Rewrite() " + name);
    return false;
  }
  return true;
}

void DeleteFileIfExists(const std::string& name) {
  const std::string path = platform::ResolveExistingPath(name);
  if (!platform::FileExists(path)) return;
  if (platform::DeleteFile(path) != 0) {
    IoErrorCode = 1005;
    LogFileError(0, "\" -> Erase() " + name);
  }
}

void ResetCheckedFilesState() {
  IoErrorCode = 0;
  FileErrorState = 0;
  gInLogFileError = false;
}

}  // namespace core
