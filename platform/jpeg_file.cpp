// JPEG pictures through libjpeg-turbo with its default decoder settings
// (integer slow DCT, fancy upsampling): grey files become 8-bit images with a
// grey palette, colour files 24-bit B,G,R images. CMYK and YCCK files (print
// work) are decoded to C, M, Y, K and turned into B,G,R as
// R = (255 - C)(255 - K) / 255 and so on; files with Adobe's marker store
// the four inks inverted, as nearly all CMYK JPEGs do.
//
// libjpeg reports errors by calling error_exit, which by default ends the
// process; ours longjmps back to the setjmp in Run*(). Those functions hold no
// object with a destructor of their own, so the jump skips none: every
// buffer lives in the job record or with the caller. A tall picture handed
// out row by row has its rows decoded on a thread of its own, which sets its
// own jump; the caller's thread makes no libjpeg call until it has ended.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/images.hpp"

namespace platform {
namespace {

// Enough for any real progressive file; crafted files with thousands of
// tiny scans would otherwise take minutes.
constexpr long kMaxScans = 1000;
// libjpeg's own buffers (coefficients of a progressive file) beyond the pixels.
constexpr long kMaxDecoderMemory = 1L << 30;

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  ImageError failure = ImageError::BadFormat;
};

ImageError FailureOf(int code) {
  switch (code) {
    case JERR_OUT_OF_MEMORY: case JERR_NO_BACKING_STORE: case JERR_IMAGE_TOO_BIG: case JERR_WIDTH_OVERFLOW:
      return ImageError::TooLarge;
    case JERR_BAD_PRECISION: case JERR_CONVERSION_NOTIMPL: case JERR_NOT_COMPILED:
      return ImageError::Unsupported;
    default:
      return ImageError::BadFormat;
  }
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->failure = FailureOf(err->pub.msg_code);
  std::longjmp(err->jump, 1);
}

// Warnings are silent, except that data ending before the picture is
// complete fails the read: libjpeg would fill the rest with grey.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
  cinfo->err->num_warnings++;
}

void OnProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) OnError(cinfo);
}

void InstallErrorManager(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.pub.output_message = [](j_common_ptr) {};
}

struct DecodeJob {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  jpeg_progress_mgr progress;
  std::span<const uint8_t> data;
  Image* out = nullptr;  // null: read the header only, or hand the rows to `rows`
  const JpegRowSink* rows = nullptr;
  std::vector<uint8_t> row;  // one row for `rows`; here, as the decoding may longjmp
  std::vector<uint8_t> inks;  // one C, M, Y, K row of a four-colour file
  bool invertedInks = false;
  ImageInfo info;
};

bool FourColour(const jpeg_decompress_struct& c) {
  return c.num_components == 4 && (c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK);
}

// One row of inks as B,G,R: each colour the light its ink and the black leave.
void InksToBgr(const uint8_t* inks, int width, bool inverted, uint8_t* bgr) {
  for (int x = 0; x < width; ++x, inks += 4, bgr += 3) {
    const uint32_t c = inverted ? inks[0] : 255u - inks[0], m = inverted ? inks[1] : 255u - inks[1];
    const uint32_t y = inverted ? inks[2] : 255u - inks[2], k = inverted ? inks[3] : 255u - inks[3];
    bgr[0] = uint8_t((y * k + 127) / 255), bgr[1] = uint8_t((m * k + 127) / 255), bgr[2] = uint8_t((c * k + 127) / 255);
  }
}

// The next decoded row into `out` (B,G,R for a four-colour file).
bool ReadRowInto(DecodeJob& job, uint8_t* out) {
  jpeg_decompress_struct& c = job.cinfo;
  const bool inks = c.out_color_space == JCS_CMYK;
  JSAMPROW row = inks ? job.inks.data() : out;
  if (jpeg_read_scanlines(&c, &row, 1) != 1) return false;
  if (inks) InksToBgr(job.inks.data(), int(c.output_width), job.invertedInks, out);
  return true;
}

// After jpeg_read_header: chooses the output format, checks the size.
ImageError PrepareOutput(DecodeJob& job) {
  jpeg_decompress_struct& c = job.cinfo;
  if (c.num_components == 1) {
    c.out_color_space = JCS_GRAYSCALE;
    job.info.bitsPerPixel = 8;
  } else if (c.num_components == 3 && c.jpeg_color_space != JCS_CMYK && c.jpeg_color_space != JCS_YCCK) {
    c.out_color_space = JCS_EXT_BGR;  // straight into the B,G,R order of a 24-bit row
    job.info.bitsPerPixel = 24;
  } else if (FourColour(c)) {
    c.out_color_space = JCS_CMYK;  // libjpeg turns YCCK into CMYK itself
    job.invertedInks = c.saw_Adobe_marker != 0;
    job.info.bitsPerPixel = 24;
  } else {
    return ImageError::Unsupported;  // other component counts and colour spaces
  }
  if (c.image_width == 0 || c.image_height == 0) return ImageError::BadFormat;
  if (c.image_width > unsigned(kMaxImageSide) || c.image_height > unsigned(kMaxImageSide))
    return ImageError::TooLarge;
  job.info.width = int(c.image_width);
  job.info.height = int(c.image_height);
  return ImageError::None;
}

ImageError ReadScanlines(DecodeJob& job) {
  jpeg_decompress_struct& c = job.cinfo;
  Image& img = *job.out;
  if (ImageError e = CreateImage(img, job.info.width, job.info.height, job.info.bitsPerPixel); e != ImageError::None)
    return e;
  if (img.bitsPerPixel == 8)
    for (uint32_t i = 0; i < 256; ++i) img.palette[i] = i * 0x010101u;
  jpeg_start_decompress(&c);
  if (c.output_width != c.image_width || c.output_height != c.image_height) return ImageError::BadFormat;
  job.inks.resize(c.out_color_space == JCS_CMYK ? size_t(c.output_width) * 4 : 0);
  while (c.output_scanline < c.output_height)
    if (!ReadRowInto(job, img.Row(int(c.output_scanline)))) return ImageError::BadFormat;
  jpeg_finish_decompress(&c);
  return ImageError::None;
}

// Batches of decoded rows between the decoding thread and the caller's: the
// decoder fills free slots in turn, the caller takes them in the same order.
class TRowPipe {
 public:
  TRowPipe(size_t stride, int batchRows) : stride_(stride), batchRows_(batchRows) {
    for (auto& slot : slots_) slot.bytes.resize(stride * size_t(batchRows));
  }
  size_t Stride() const { return stride_; }
  int BatchRows() const { return batchRows_; }

  // Decoder: the next slot to fill, once the caller has handed it back;
  // null when the caller has stopped.
  uint8_t* FreeSlot() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || filled_ - taken_ < kSlots; });
    return stopped_ ? nullptr : slots_[filled_ % kSlots].bytes.data();
  }
  void Publish(int rows) {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[filled_ % kSlots].rows = rows;
    ++filled_;
    changed_.notify_all();
  }
  void Finish(ImageError result) {
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = result;
    finished_ = true;
    changed_.notify_all();
  }

  // Caller: the next batch; false (with the decoder's result) when none is left.
  bool Next(const uint8_t*& bytes, int& rows, ImageError& result) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return finished_ || filled_ > taken_; });
    if (filled_ == taken_) {
      result = result_;
      return false;
    }
    bytes = slots_[taken_ % kSlots].bytes.data();
    rows = slots_[taken_ % kSlots].rows;
    return true;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++taken_;
    changed_.notify_all();
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  static constexpr uint64_t kSlots = 3;
  struct Slot {
    std::vector<uint8_t> bytes;
    int rows = 0;
  };
  const size_t stride_;
  const int batchRows_;
  std::array<Slot, kSlots> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t filled_ = 0, taken_ = 0;
  bool stopped_ = false, finished_ = false;
  ImageError result_ = ImageError::None;
};

// The decoding thread: every row into the pipe, then the end of the file.
// Its own setjmp, as the jump must land on this thread's stack; the rows of
// a batch decoded before a failure still go out, as they would one by one.
void DecodeIntoPipe(DecodeJob& job, TRowPipe& pipe) {
  jpeg_decompress_struct& c = job.cinfo;
  uint8_t* volatile slot = nullptr;
  volatile int done = 0;
  if (setjmp(job.err.jump)) {
    if (slot != nullptr && done > 0) pipe.Publish(done);
    pipe.Finish(job.err.failure);
    return;
  }
  while (c.output_scanline < c.output_height) {
    slot = pipe.FreeSlot();
    if (slot == nullptr) return;
    done = 0;
    const int want = int(std::min<JDIMENSION>(JDIMENSION(pipe.BatchRows()), c.output_height - c.output_scanline));
    for (int i = 0; i < want; i = done) {
      if (!ReadRowInto(job, slot + size_t(i) * pipe.Stride())) {
        if (done > 0) pipe.Publish(done);
        pipe.Finish(ImageError::BadFormat);
        return;
      }
      done = i + 1;
    }
    pipe.Publish(want);
    slot = nullptr;
  }
  jpeg_finish_decompress(&c);
  pipe.Finish(ImageError::None);
}

// The sink's side of a pipe: rows from y on, until the decoding ends or the
// sink stops it.
ImageError HandPipedRows(const JpegRowSink& sink, TRowPipe& pipe) {
  const uint8_t* bytes = nullptr;
  int rows = 0, y = 0;
  ImageError result = ImageError::None;
  while (pipe.Next(bytes, rows, result)) {
    for (int i = 0; i < rows; ++i, ++y)
      if (!sink.row(y, bytes + size_t(i) * pipe.Stride())) {
        pipe.Stop();
        return ImageError::None;
      }
    pipe.Release();
  }
  return result;
}

// Pictures of many rows decode on a thread of their own while the sink
// works on the rows before: the two take about as long each.
constexpr JDIMENSION kPipedFromRows = 256;
constexpr int kPipeBatchRows = 32;

// Each row into job.row and on to the sink, which may stop the decoding.
ImageError HandScanlines(DecodeJob& job) {
  jpeg_decompress_struct& c = job.cinfo;
  if (!job.rows->head(job.info)) return ImageError::None;
  const size_t stride = ImageStride(job.info.width, job.info.bitsPerPixel);
  job.row.resize(stride);
  jpeg_start_decompress(&c);
  if (c.output_width != c.image_width || c.output_height != c.image_height) return ImageError::BadFormat;
  job.inks.resize(c.out_color_space == JCS_CMYK ? size_t(c.output_width) * 4 : 0);
  if (c.output_height >= kPipedFromRows) {
    std::optional<TRowPipe> pipe;
    std::thread decoder;
    try {
      pipe.emplace(stride, kPipeBatchRows);
      decoder = std::thread(DecodeIntoPipe, std::ref(job), std::ref(*pipe));
    } catch (const std::exception&) {
      // No thread or no room for the batches: the rows come one by one below.
    }
    if (decoder.joinable()) {
      const ImageError e = HandPipedRows(*job.rows, *pipe);
      decoder.join();
      return e;
    }
  }
  while (c.output_scanline < c.output_height) {
    const int y = int(c.output_scanline);
    if (!ReadRowInto(job, job.row.data())) return ImageError::BadFormat;
    if (!job.rows->row(y, job.row.data())) return ImageError::None;
  }
  jpeg_finish_decompress(&c);
  return ImageError::None;
}

ImageError RunDecode(DecodeJob& job) {
  if (setjmp(job.err.jump)) {
    jpeg_destroy_decompress(&job.cinfo);
    return job.err.failure;
  }
  jpeg_create_decompress(&job.cinfo);
  job.cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  job.progress.progress_monitor = OnProgress;
  job.cinfo.progress = &job.progress;
  jpeg_mem_src(&job.cinfo, job.data.data(), static_cast<unsigned long>(job.data.size()));
  jpeg_read_header(&job.cinfo, TRUE);
  ImageError e = PrepareOutput(job);
  if (e == ImageError::None && job.out != nullptr) e = ReadScanlines(job);
  if (e == ImageError::None && job.rows != nullptr) e = HandScanlines(job);
  jpeg_destroy_decompress(&job.cinfo);
  return e;
}

ImageError Decode(std::span<const uint8_t> data, Image* out, ImageInfo& info, const JpegRowSink* rows = nullptr) {
  if (data.empty()) return ImageError::BadFormat;  // jpeg_mem_src refuses it too, loudly
  DecodeJob job{};
  InstallErrorManager(job.err);
  job.cinfo.err = &job.err.pub;
  job.data = data;
  job.out = out;
  job.rows = rows;
  const ImageError e = RunDecode(job);
  if (e == ImageError::None) info = job.info;
  return e;
}

struct EncodeJob {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  const Image* image = nullptr;
  int quality = 75;
  std::vector<uint8_t> row;  // B,G,R of one row for images that are not 24-bit
  unsigned char* buffer = nullptr;  // malloc'd by jpeg_mem_dest, freed by Encode()
  unsigned long size = 0;
};

void WriteScanlines(EncodeJob& job) {
  const Image& img = *job.image;
  for (int y = 0; y < img.height; ++y) {
    JSAMPROW row = nullptr;
    if (img.bitsPerPixel == 24) {
      row = const_cast<JSAMPROW>(img.Row(y));  // libjpeg only reads input rows
    } else {
      for (int x = 0; x < img.width; ++x) {
        const uint32_t c = img.PixelRgb(x, y);
        job.row[3 * size_t(x)] = uint8_t(c);
        job.row[3 * size_t(x) + 1] = uint8_t(c >> 8);
        job.row[3 * size_t(x) + 2] = uint8_t(c >> 16);
      }
      row = job.row.data();
    }
    jpeg_write_scanlines(&job.cinfo, &row, 1);
  }
}

ImageError RunEncode(EncodeJob& job) {
  if (setjmp(job.err.jump)) {
    jpeg_destroy_compress(&job.cinfo);
    return ImageError::WriteFailed;
  }
  jpeg_create_compress(&job.cinfo);
  jpeg_mem_dest(&job.cinfo, &job.buffer, &job.size);
  job.cinfo.image_width = JDIMENSION(job.image->width);
  job.cinfo.image_height = JDIMENSION(job.image->height);
  job.cinfo.input_components = 3;
  job.cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&job.cinfo);
  jpeg_set_quality(&job.cinfo, job.quality, TRUE);
  jpeg_start_compress(&job.cinfo, TRUE);
  WriteScanlines(job);
  jpeg_finish_compress(&job.cinfo);
  jpeg_destroy_compress(&job.cinfo);
  return ImageError::None;
}

}  // namespace

ImageError ReadJpegInfo(std::span<const uint8_t> data, ImageInfo& info) {
  info = ImageInfo{};
  return Decode(data, nullptr, info);
}

ImageError ReadJpeg(std::span<const uint8_t> data, Image& out) {
  out = Image{};
  ImageInfo info;
  const ImageError e = Decode(data, &out, info);
  if (e != ImageError::None) out = Image{};
  return e;
}

ImageError ReadJpegRows(std::span<const uint8_t> data, const JpegRowSink& sink) {
  ImageInfo info;
  return Decode(data, nullptr, info, &sink);
}

ImageError EncodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out) {
  out.clear();
  if (!IsValidImage(image)) return ImageError::BadFormat;
  EncodeJob job{};
  InstallErrorManager(job.err);
  job.cinfo.err = &job.err.pub;
  job.image = &image;
  job.quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  ImageError e = ImageError::None;
  try {
    if (image.bitsPerPixel != 24) job.row.resize(size_t(image.width) * 3);
    e = RunEncode(job);
    if (e == ImageError::None) out.assign(job.buffer, job.buffer + job.size);
  } catch (const std::bad_alloc&) {
    e = ImageError::TooLarge;
  }
  std::free(job.buffer);
  return e;
}

}  // namespace platform
