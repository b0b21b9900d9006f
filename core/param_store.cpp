#include "core/param_store.hpp"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_defaults.hpp"
#include "core/program_folders.hpp"
#include "core/work_area.hpp"
#include "platform/files.hpp"

namespace core {

std::unique_ptr<TParamImage> ParamImage;

namespace {
bool gChangedSinceSave = false;  // a block changed since the image was loaded or saved
bool gAutoSaveFailed = false;    // SaveParamFileIfChanged saves no more in this run
}  // namespace
SettingsHooks ParamHooks;

namespace {

// Offsets of blocks 0-79 as the file layout lists them; checked against the
// sizes in the header so that a typing error in either table cannot go unnoticed.
constexpr std::array<int32_t, kParamBlockCount> kParamBlockOffsets = {
    151,   303,   746,   1564,  1684,  1877,  4736,  4748,  4855,  4886,   // 0-9
    5142,  5398,  5654,  5910,  6166,  13629, 41629, 41689, 41738, 41955,  // 10-19
    42006, 42262, 42822, 46897, 46925, 46959, 47046, 47302, 47643, 47930,  // 20-29
    47953, 47975, 47982, 48053, 48259, 48515, 48582, 48594, 52596, 52756,  // 30-39
    53012, 53524, 54036, 54153, 54234, 54677, 55097, 55359, 55370, 55391,  // 40-49
    55647, 55903, 56159, 56676, 56937, 56947, 56955, 57159, 57201, 57300,  // 50-59
    57325, 57343, 57599, 57614, 57631, 60191, 60661, 60687, 60943, 61105,  // 60-69
    61106, 61266, 61272, 61276, 61532, 61732, 63391, 63409, 63753, 63763,  // 70-79
};

constexpr bool OffsetsFollowSizes() {
  int32_t at = kParamHeadSize;
  for (int b = 0; b < kParamBlockCount; ++b) {
    if (kParamBlockOffsets[size_t(b)] != at) return false;
    at += kParamBlockSizes[size_t(b)];
  }
  return at == kParamImageSize;
}
static_assert(OffsetsFollowSizes());

constexpr int kSaveAttempts = 3;
constexpr uint16_t kTextNotSaved = 3129;
constexpr uint16_t kTextOldKept = 3130;
constexpr uint16_t kTextInvalidData = 58;
// The old file is linked here before the new one takes its name, so that it
// can become "TRUVAlt.PAR" (or come back) in one rename.
constexpr char kKeepName[] = "TRUVAlt.$$$";
constexpr int kBadFileNames = 1000;
constexpr uint16_t kTextPathTooLong = 4100;
constexpr uint16_t kTextSettingKept = 4101;

int gBatchDepth = 0;
std::vector<std::string> gRefusedFields;  // of the batch running

// Each refused field is journalled as "field: length > capacity" when the
// warning is shown (at start-up the journal is not open before).
void WarnRefusedFields(std::vector<std::string> fields) {
  ShowWarningWhenReady([fields = std::move(fields)] {
    std::string text = LanguageText(kTextPathTooLong, -39);
    for (const std::string& f : fields) {
      LogFileError(0, f);
      text += "\r\n" + f.substr(0, f.rfind(": "));
    }
    return text + "\r\n" + LanguageText(kTextSettingKept, -39);
  });
}

ParamSaveFault gFault = ParamSaveFault::None;
int gFaultTimes = 0;
bool gBadFileWarned = false;

std::string ParamPath(const std::string& name) { return FolderJoin(WorkFolder, name); }

bool TakeSaveFault(ParamSaveFault step) {
  if (gFault != step || gFaultTimes <= 0) return false;
  if (--gFaultTimes == 0) gFault = ParamSaveFault::None;
  return true;
}

// A primitive outside the checked set failed: the same protocol (the
// "IOResult" line, the code, a journal line).
void ReportFailure(int err, int32_t code, const std::string& text) {
  SetPendingIOError(err);
  CheckIOResult();
  IoErrorCode = code;
  LogFileError(0, "\"" + text);
}

// A count beyond the block would run into the next block or off the image.
bool CountFits(const char* what, int block, int count) {
  if (count <= ParamBlockSize(block)) return true;
  LogFileError(0, std::string(what) + "(" + std::to_string(block) + "," + std::to_string(count) + ")");
  assert(!"parameter block count above the block's size");
  return false;
}

bool WriteCopy(const std::string& name) {
  TFile f;
  FileAssign(f, name);
  FileRewrite(f, 1);
  if (IoErrorCode != 0) return false;
  if (TakeSaveFault(ParamSaveFault::Write)) InjectFileFault(FaultPoint::Write, ENOSPC);
  int32_t written = 0;
  FileBlockWriteLong(f, ParamImage->data(), kParamImageSize, written);
  if (IoErrorCode == 0) {
    const int err = TakeSaveFault(ParamSaveFault::Sync) ? EIO : f.stream.Sync();
    if (err != 0) ReportFailure(err, 1011, " -> Sync() " + name);
  }
  FileClose(f);
  return IoErrorCode == 0 && written == kParamImageSize;
}

bool CopyReadsBackEqual(const std::string& name) {
  std::vector<uint8_t> copy(size_t(kParamImageSize), 0);
  TFile f;
  FileAssign(f, name);
  FileReset(f, 1, kAccessRead);
  if (IoErrorCode != 0) return false;
  int32_t read = 0;
  FileBlockReadLong(f, copy.data(), kParamImageSize, read);
  FileClose(f);
  if (TakeSaveFault(ParamSaveFault::ReadBack)) copy[size_t(kParamImageSize / 2)] ^= 0xFF;
  return IoErrorCode == 0 && read == kParamImageSize &&
         std::memcmp(copy.data(), ParamImage->data(), copy.size()) == 0;
}

// One attempt: the image into "TRUVBak.PAR", flushed, read back and compared.
bool WriteVerifiedCopy() {
  CheckIOResult();
  IoErrorCode = 0;
  const std::string name = ParamPath(kParamBackupName);
  return WriteCopy(name) && CopyReadsBackEqual(name);
}

void RenameChecked(const std::string& from, const std::string& to, ParamSaveFault step) {
  if (TakeSaveFault(step)) InjectFileFault(FaultPoint::Rename, EIO);
  MoveFileReplacing(from, to);
}

// The verified copy takes the place of "TRUV.PAR" and the old file that of
// "TRUVAlt.PAR". A complete "TRUV.PAR" exists at every moment: the old file
// is first linked (or, without hard links, copied) to a second name, then
// the copy is renamed over it. When
// the old file cannot become "TRUVAlt.PAR", it is renamed back, so that a
// failure leaves both names as they were.
bool PutCopyInPlace() {
  const std::string current = ParamPath(kParamFileName), keep = ParamPath(kKeepName);
  const bool hadOld = platform::FileExists(current);
  if (hadOld) {
    DeleteFileIfPresent(keep);
    if (TakeSaveFault(ParamSaveFault::Link)) InjectFileFault(FaultPoint::Link, EIO);
    if (!LinkOrCopyFile(current, keep)) {
      DeleteFileIfPresent(keep);
      return false;
    }
  }
  RenameChecked(ParamPath(kParamBackupName), current, ParamSaveFault::Rename);
  if (IoErrorCode == 0 && hadOld) {
    RenameChecked(keep, ParamPath(kParamPreviousName), ParamSaveFault::AltRename);
    if (IoErrorCode != 0) {
      const int32_t code = IoErrorCode;
      MoveFileReplacing(keep, current);
      IoErrorCode = code;
    }
  }
  if (hadOld) DeleteFileIfPresent(keep);
  if (IoErrorCode != 0) return false;
  platform::FlushFolder(WorkFolder);
  return true;
}

// The first free name of "TRUVBad.PAR", "TRUVBad1.PAR", "TRUVBad2.PAR" ...:
// a damaged file of an earlier start is never overwritten.
std::string FreeBadFileName() {
  const std::string stem(kParamBadName, std::strlen(kParamBadName) - 4);  // "TRUVBad"
  for (int n = 0; n < kBadFileNames; ++n) {
    const std::string name = n == 0 ? std::string(kParamBadName) : stem + std::to_string(n) + ".PAR";
    if (!platform::FileExists(ParamPath(name))) return name;
  }
  return stem + std::to_string(kBadFileNames) + ".PAR";
}

// A settings file that cannot be used is kept aside for a look at it later
// instead of being overwritten by the next save. The warning (and its
// journal line) waits for the window, the texts and the journal when the
// start-up is still on its way to them.
void SetAsideBadFile(const std::string& path, int64_t size) {
  const std::string bad = FreeBadFileName();
  MoveFileReplacing(path, ParamPath(bad));
  const std::string line = std::string(kParamFileName) + " " + std::to_string(size) + " Bytes -> " + bad;
  if (gBadFileWarned) {
    LogFileError(0, line);
    return;
  }
  gBadFileWarned = true;
  // Journalled with the warning: at start-up the journal is not open yet.
  ShowWarningWhenReady([bad, line] {
    LogFileError(0, line);
    return LanguageText(kTextInvalidData, -39) + "\r\n" + kParamFileName + " -> " + bad;
  });
}

void MakeDefaultImage() {
  ParamImage = std::make_unique<TParamImage>();
  LoadParamDefaults();
}

}  // namespace

bool PathFitsField(std::string_view path, size_t capacity, const std::string& fieldName) {
  if (path.size() <= capacity) return true;
  std::string refused = fieldName + ": " + std::to_string(path.size()) + " > " + std::to_string(capacity);
  if (gBatchDepth > 0) gRefusedFields.push_back(std::move(refused));
  else WarnRefusedFields({std::move(refused)});
  return false;
}

PathRefusalBatch::PathRefusalBatch() { ++gBatchDepth; }

PathRefusalBatch::~PathRefusalBatch() {
  if (--gBatchDepth > 0 || gRefusedFields.empty()) return;
  std::vector<std::string> fields;
  fields.swap(gRefusedFields);
  WarnRefusedFields(std::move(fields));
}

int32_t ParamBlockOffset(int block) {
  if (block < 0) return 0;
  if (block >= kParamBlockCount) return kParamImageSize;
  return kParamBlockOffsets[size_t(block)];
}

int32_t ParamBlockSize(int block) {
  if (block < 0) return kParamHeadSize;
  if (block >= kParamBlockCount) return 0;
  return kParamBlockSizes[size_t(block)];
}

void ReadParamBlock(int block, void* buf, int count) {
  if (count <= 0 || !CountFits("ReadParamBlock", block, count)) return;
  if (!ParamImage) {
    std::memset(buf, 0, size_t(count));
    return;
  }
  std::memcpy(buf, ParamImage->data() + ParamBlockOffset(block), size_t(count));
}

void WriteParamBlock(int block, const void* buf, int count) {
  if (count <= 0 || !CountFits("WriteParamBlock", block, count) || !ParamImage) return;
  uint8_t* at = ParamImage->data() + ParamBlockOffset(block);
  if (std::memcmp(at, buf, size_t(count)) == 0) return;
  std::memcpy(at, buf, size_t(count));
  gChangedSinceSave = true;
}

bool ParamsChangedSinceSave() { return gChangedSinceSave && ParamImage != nullptr; }

bool SaveParamFileIfChanged() {
  if (!ParamsChangedSinceSave() || gAutoSaveFailed) return false;
  gAutoSaveFailed = !SaveParamFile();
  return !gAutoSaveFailed;
}

bool LoadParamFile(bool load) {
  if (!load) {
    const bool saved = ParamImage && SaveParamFile();
    ParamImage.reset();
    return saved;
  }
  ParamImage = std::make_unique<TParamImage>();  // zero-filled
  const int32_t before = IoErrorCode;
  IoErrorCode = 0;
  TFile f;
  FileAssign(f, ParamPath(kParamFileName));
  FileReset(f, 1, kAccessRead);
  int32_t read = 0;
  if (IoErrorCode == 0) {
    FileBlockReadLong(f, ParamImage->data(), kParamImageSize, read);
    FileClose(f);
  }
  if (IoErrorCode != 0 || read != kParamImageSize) return false;
  IoErrorCode = before;
  return true;
}

bool CheckParamFile() {
  const std::string path = ParamPath(kParamFileName);
  const int64_t size = platform::FileSize(path);
  const bool taken = size == kParamImageSize && LoadParamFile(true);
  if (!taken) {
    if (size >= 0) SetAsideBadFile(path, size);
    MakeDefaultImage();
  }
  ApplyLoadedSettings();
  gChangedSinceSave = false;  // what was read (or the factory's) is no change of this run
  return taken;
}

bool SaveParamFile() {
  if (!ParamImage) return false;
  const int32_t before = IoErrorCode;
  bool good = false;
  for (int attempt = 0; attempt < kSaveAttempts && !good; ++attempt) good = WriteVerifiedCopy();
  if (good && PutCopyInPlace()) {
    IoErrorCode = before;
    gChangedSinceSave = false;
    return true;
  }
  ShowWarning(LanguageText(kTextNotSaved, -39) + "\r\n" + LanguageText(kTextOldKept, -39));
  return false;
}

void ResetParamsToDefaults() {
  MakeDefaultImage();
  ApplyLoadedSettings();
  gChangedSinceSave = true;
}

void InjectParamSaveFault(ParamSaveFault fault, int times) {
  gFault = times > 0 ? fault : ParamSaveFault::None;
  gFaultTimes = times;
}

void ResetParamStoreState() {
  ParamImage.reset();
  gFault = ParamSaveFault::None;
  gFaultTimes = 0;
  gBadFileWarned = false;
  gBatchDepth = 0;
  gRefusedFields.clear();
  gChangedSinceSave = gAutoSaveFailed = false;
}

}  // namespace core
