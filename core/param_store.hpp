#pragma once
// The settings store: "TRUV.PAR" in the work folder, a 151-byte head and 80
// numbered blocks of fixed sizes laid back to back, held in memory as one
// image for the whole run. Subsystems copy their block out, change the copy
// and copy it back; the image reaches the disk only when it is saved.
#include <array>
#include <cstdint>
#include <memory>

namespace core {

inline constexpr int kParamBlockCount = 80;
inline constexpr int32_t kParamHeadSize = 151;
inline constexpr int32_t kParamImageSize = 63913;
inline constexpr char kParamFileName[] = "TRUV.PAR";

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

// The image from CheckParamFile to LoadParamFile(false); null outside.
extern std::unique_ptr<TParamImage> ParamImage;

// Byte offset of a block in the image: 0 for any negative number (the head),
// kParamImageSize for 80 and above (so ParamBlockOffset(999) is the size).
int32_t ParamBlockOffset(int block);
// Bytes of a block: the head's for a negative number, 0 for 80 and above.
int32_t ParamBlockSize(int block);

// Copies count bytes from the start of the block; count is cut to the
// block's size. Without an image the buffer is filled with zeros.
void ReadParamBlock(int block, void* buf, int count);
// Copies count bytes into the block (cut to its size); memory only until
// the next SaveParamFile.
void WriteParamBlock(int block, const void* buf, int count);

// The start-up check: a "TRUV.PAR" of exactly kParamImageSize bytes is read
// as it stands (true). Any other file, or none, is replaced: the image gets
// the factory defaults and is written at once (false).
bool CheckParamFile();
// true: a fresh image read from the file (zeros where the file is short);
// false: save the image and release it.
void LoadParamFile(bool load);
// Writes the image over "TRUV.PAR"; a failure leaves the old file whole.
bool SaveParamFile();
// The factory defaults into every block of the image (zeros where a block's
// defaults are not made here).
void LoadParamDefaults();

// Back to the state at start: no image.
void ResetParamStoreState();

}  // namespace core
