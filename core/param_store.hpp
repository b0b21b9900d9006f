#pragma once
// The settings store: "TRUV.PAR" in the work folder, a 151-byte head and 80
// numbered blocks of fixed sizes laid back to back, held in memory as one
// image for the whole run. Subsystems copy their block out, change the copy
// and copy it back; the image reaches the disk only when it is saved.
//
// Saving never leaves the settings half written: the image goes to
// "TRUVBak.PAR", is flushed, read back and compared; then the old file
// becomes "TRUVAlt.PAR" and the copy takes the place of "TRUV.PAR".
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace core {

inline constexpr int kParamBlockCount = 80;
inline constexpr int32_t kParamHeadSize = 151;
inline constexpr int32_t kParamImageSize = 63913;
inline constexpr char kParamFileName[] = "TRUV.PAR";
inline constexpr char kParamBackupName[] = "TRUVBak.PAR";    // the copy being verified
inline constexpr char kParamPreviousName[] = "TRUVAlt.PAR";  // the file before the last save
inline constexpr char kParamBadName[] = "TRUVBad.PAR";       // a file that could not be used

// Sizes of blocks 0-79, in file order.
inline constexpr std::array<uint16_t, kParamBlockCount> kParamBlockSizes = {
    152, 443, 818,  120,  193, 2859, 12,   107, 31,  256,   // 0-9
    256, 256, 256,  256,  7463, 28000, 60, 49,  217, 51,    // 10-19
    256, 560, 4075, 28,   34,  87,   256,  341, 287, 23,    // 20-29
    22,  7,   71,   206,  256, 67,   12,   4002, 160, 256,  // 30-39
    512, 512, 117,  81,   443, 420,  262,  11,  21,  256,   // 40-49
    256, 256, 517,  261,  10,  8,    204,  42,  99,  25,    // 50-59
    18,  256, 15,   17,   2560, 470, 26,   256, 162, 1,     // 60-69
    160, 6,   4,    256,  200, 1659, 18,   344, 10,  150,   // 70-79
};

using TParamImage = std::array<uint8_t, kParamImageSize>;

#pragma pack(push, 1)
// A length-prefixed string inside a record: a length byte and N bytes.
template <size_t N>
struct ShortString {
  uint8_t length;
  char text[N];

  std::string Get() const { return std::string(text, std::min<size_t>(length, N)); }
  // Cut to N characters; the bytes behind the text keep what they held.
  void Set(std::string_view s) {
    length = uint8_t(std::min(s.size(), N));
    std::memcpy(text, s.data(), length);
  }
};

// A file or folder name inside a record: the bytes of a ShortString, but
// without a setter of its own. SetPathField is the only way a path gets in,
// so no path field can be cut by a plain assignment written by mistake.
template <size_t N>
struct PathString {
  uint8_t length;
  char text[N];

  std::string Get() const { return std::string(text, std::min<size_t>(length, N)); }
};
#pragma pack(pop)

static_assert(sizeof(PathString<255>) == sizeof(ShortString<255>));

// A path goes into a string field of a settings block only whole: a cut
// path names another file or folder. One that does not fit is refused (the
// field keeps what it held) with a warning naming the field, and a journal
// line. True when it fits.
bool PathFitsField(std::string_view path, size_t capacity, const std::string& fieldName);
template <size_t N>
bool SetPathField(PathString<N>& field, std::string_view path, const std::string& fieldName) {
  if (!PathFitsField(path, N, fieldName)) return false;
  field.length = uint8_t(path.size());
  if (!path.empty()) std::memcpy(field.text, path.data(), path.size());  // an empty view may hold no pointer
  return true;
}
// While one lives, refused fields are gathered into one warning, given when
// the last one ends (the factory defaults fill a dozen path fields at once).
class PathRefusalBatch {
 public:
  PathRefusalBatch();
  ~PathRefusalBatch();
  PathRefusalBatch(const PathRefusalBatch&) = delete;
  PathRefusalBatch& operator=(const PathRefusalBatch&) = delete;
};

// The image from CheckParamFile to LoadParamFile(false); null outside.
extern std::unique_ptr<TParamImage> ParamImage;

// Calls into the folders above core/ that the settings need; app/main.cpp
// fills them. Every slot may stay empty (core runs alone in tests).
struct SettingsHooks {
  // The colour number of a drawing layer, for the factory tool table.
  uint8_t (*LayerColor)(int16_t layer) = nullptr;
  // Takes the number of the highest drawing layer (LayerCount).
  void (*SetLayerCount)(uint8_t highestLayer) = nullptr;
  // Takes the crosshair circle radius in mm and its size in pixels.
  void (*SetCursorCircleRadius)(float radiusMm) = nullptr;
};
extern SettingsHooks ParamHooks;

// Byte offset of a block in the image: 0 for any negative number (the head),
// kParamImageSize for 80 and above (so ParamBlockOffset(999) is the size).
int32_t ParamBlockOffset(int block);
// Bytes of a block: the head's for a negative number, 0 for 80 and above.
int32_t ParamBlockSize(int block);

// Copies count bytes from the start of the block. A count above the block's
// size copies nothing (journalled; a debug build stops). Without an image
// the buffer gets zeros.
void ReadParamBlock(int block, void* buf, int count);
// Copies count bytes into the block, under the same rule; memory only until
// the next SaveParamFile.
void WriteParamBlock(int block, const void* buf, int count);

// The start-up check. A "TRUV.PAR" of exactly kParamImageSize bytes is read
// as it stands (true). A file of another size, or one that cannot be read,
// is kept as "TRUVBad.PAR" (journalled, warned about once a run) and the
// program runs on the factory defaults; so does a missing file. Nothing is
// written before the next save. The image is then applied (ApplyLoadedSettings).
bool CheckParamFile();
// true: a fresh zero-filled image with the whole file read into it; false
// when the file could not be read whole. false: saves the image and
// releases it; the result is that of the save.
bool LoadParamFile(bool load);
// The verified save (at most three attempts). A failure shows texts 3129
// and 3130 and leaves "TRUV.PAR" and "TRUVAlt.PAR" as they were.
bool SaveParamFile();
// Whether a block's bytes changed (WriteParamBlock) since the image was
// loaded, made from the factory defaults or saved.
bool ParamsChangedSinceSave();
// The verified save of a changed image, so that settings changed by a
// dialog survive a crash: the screen loop calls it when a command has
// ended. True when it saved. After a failed save (warned about once) it
// saves no more in this run; the save at the end still tries.
bool SaveParamFileIfChanged();
// Factory defaults in memory and applied; the file is left alone, so the
// next save keeps the old settings as "TRUVAlt.PAR".
void ResetParamsToDefaults();

// A seam for tests: the next `times` occurrences of a save step fail.
// Write and Rename go through the checked set's own fault injection.
enum class ParamSaveFault : uint8_t {
  None,
  Write,      // writing "TRUVBak.PAR"
  Sync,       // flushing it to disk
  ReadBack,   // the copy read back differs
  Link,       // keeping the old file under a temporary name
  Rename,     // "TRUVBak.PAR" over "TRUV.PAR"
  AltRename,  // the kept old file over "TRUVAlt.PAR"
};
void InjectParamSaveFault(ParamSaveFault fault, int times = 1);

// Back to the state at start: no image, no fault, no warning given.
void ResetParamStoreState();

// A value at a byte offset of a settings block held as bytes; the offsets
// are those of the block's layout, so the value may stand unaligned.
template <typename T, size_t N>
T BlockValue(const std::array<uint8_t, N>& block, size_t at) {
  T v;
  std::memcpy(&v, block.data() + at, sizeof v);
  return v;
}

template <typename T, size_t N>
void PutBlockValue(std::array<uint8_t, N>& block, size_t at, T v) {
  std::memcpy(block.data() + at, &v, sizeof v);
}

}  // namespace core
