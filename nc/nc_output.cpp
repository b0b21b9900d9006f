#include "nc/nc_output.hpp"

#include <algorithm>
#include <initializer_list>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "nc/nc_dialects.hpp"
#include "platform/files.hpp"

namespace nc {

namespace {

// The lines come in chunks of a few kilobytes; they are gathered into large
// blocks so that a program of a million lines costs a few dozen writes, not
// hundreds. A thread of the sink's own writes each block while the next
// one fills; a failed write shows in the Write that hands the next block on
// or in Finish, and the program is then never put in place.
class TNcFileSink final : public TNcSink {
 public:
  ~TNcFileSink() override { StopWriter(); }
  bool Begin(const std::string& ncFile) override {
    StopWriter();
    pending_.clear();
    failed_ = false;
    if (file_.Begin(ncFile) != 0) return false;
    writer_ = std::thread([this] { WriteBlocks(); });
    return true;
  }
  size_t Write(const char* data, size_t size) override {
    if (pending_.size() + size > kBlock && !Hand()) return 0;
    if (pending_.capacity() < kBlock) pending_.reserve(kBlock);
    pending_.insert(pending_.end(), data, data + size);
    return size;
  }
  bool Finish(bool keep) override {
    const bool written = keep && Hand() && Written();
    StopWriter();
    if (written) return file_.Commit() == 0;
    file_.Abandon();
    pending_.clear();
    return !keep;
  }

 private:
  static constexpr size_t kBlock = 256 * 1024;

  // Waits for the block handed last; false when a write failed.
  bool Written() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    return !failed_;
  }
  // The block filled so far to the writer, once it is done with the last.
  bool Hand() {
    if (!Written()) return false;
    if (pending_.empty()) return true;
    {
      std::lock_guard lock(mutex_);
      std::swap(pending_, writing_);
      busy_ = true;
    }
    changed_.notify_all();
    pending_.clear();
    return true;
  }
  void WriteBlocks() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return busy_ || quit_; });
      if (!busy_) return;
      lock.unlock();
      const bool ok = failed_ || file_.Write(writing_.data(), writing_.size()) == 0;
      writing_.clear();
      lock.lock();
      failed_ = failed_ || !ok;
      busy_ = false;
      changed_.notify_all();
    }
  }
  void StopWriter() {
    if (!writer_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    writer_.join();
    quit_ = false;
  }

  platform::TReplacingFile file_;
  std::vector<char> pending_, writing_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false, quit_ = false, failed_ = false;  // under mutex_ while the writer runs
  std::thread writer_;
};

// The modes of BlockNumberMode.
enum : int16_t { kNumberNone = 0, kNumberEvery = 1, kNumberAfterRapid = 2, kNumberTens = 3, kNumberAfterTool = 4 };

// The number text of the mode, or false when this block gets none.
bool BlockNumberDigits(TPostProcessorContext& c, int16_t mode, TNcText& digits) {
  const TNcDialect& d = *c.Dialect;
  const bool deckel = d.everyBlockForm == TBlockNumberForm::Deckel;
  switch (mode) {
    case kNumberEvery:
      switch (d.everyBlockForm) {
        case TBlockNumberForm::Skipped: return false;
        case TBlockNumberForm::Deckel: DeckelBlockNumber(c, digits); return true;
        case TBlockNumberForm::SixDigits: AppendZeroPadded(digits, c.NextBlockNumber, 6); break;
        case TBlockNumberForm::Plain: AppendDecimal(digits, c.NextBlockNumber); break;
      }
      ++c.NextBlockNumber;
      return true;
    case kNumberAfterRapid:
    case kNumberAfterTool: {
      bool& pending = mode == kNumberAfterRapid ? c.BlockNumberAtRapid : c.BlockNumberAtToolCall;
      if (!pending) return false;
      pending = false;
      if (deckel) {
        DeckelBlockNumber(c, digits);
      } else {
        AppendDecimal(digits, c.NextBlockNumber);
        ++c.NextBlockNumber;
      }
      return true;
    }
    case kNumberTens:
      if (deckel) AppendZeroPadded(digits, int64_t(c.NextBlockNumber) * 10, 4);
      else AppendDecimal(digits, int64_t(c.NextBlockNumber) * 10);
      ++c.NextBlockNumber;
      return true;
    default: return false;
  }
}

}  // namespace

std::unique_ptr<TNcSink> MakeNcFileSink() { return std::make_unique<TNcFileSink>(); }

std::unique_ptr<TNcSink> (*NcSinkFactory)() = MakeNcFileSink;

void AppendDecimal(TNcText& out, int64_t value) {
  char buf[24];
  int n = 0;
  const bool negative = value < 0;
  uint64_t v = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  do {
    buf[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) out += '-';
  while (n > 0) out += buf[--n];
}

void AppendZeroPadded(TNcText& out, int64_t value, int width) {
  TNcText digits;
  AppendDecimal(digits, value);
  for (int i = int(digits.Size()); i < width; ++i) out += '0';
  out += digits;
}

std::string_view NcLineEnd(const TPostProcessorContext& c) { return c.Dialect->lineEnd; }

void DeckelBlockNumber(TPostProcessorContext& c, TNcText& out) {
  AppendZeroPadded(out, c.NextBlockNumber, 4);
  ++c.NextBlockNumber;
}

void BlockNumberText(TPostProcessorContext& c, TNcText& out) {
  const int16_t mode = c.Settings.BlockNumberMode;
  TNcText digits;
  if (BlockNumberDigits(c, mode, digits)) {
    digits.CutTo(10);
    switch (c.Dialect->blockFrame) {
      case TBlockNumberFrame::Letter: out.Append('N').Append(digits).Append(' '); break;
      case TBlockNumberFrame::Bare: out.Append(digits).Append(' '); break;
      case TBlockNumberFrame::None: break;
      case TBlockNumberFrame::Colon: out.Append(':').Append(digits).Append(mode == kNumberTens ? " " : "0 "); break;
    }
  }
  if (c.NextBlockNumber > c.BlockNumberLimit) c.NextBlockNumber = 1;
}

namespace {

bool Among(std::initializer_list<int> controllers, int n) {
  for (int k : controllers)
    if (k == n) return true;
  return false;
}

}  // namespace

void FillBlockNumberProfiles(TNcDialect* profiles, int count) {
  for (int n = 0; n < count; ++n) {
    TNcDialect& d = profiles[n];
    // The plain-language controls number their blocks without a letter and
    // start at block 0; a TOOL CALL after an "N" is refused.
    if (Among({22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105}, n)) d.blockFrame = TBlockNumberFrame::Bare;
    if (Among({22, 47, 69, 70, 71, 73, 93, 105}, n)) d.firstBlockNumber = 0;
    if (n == 48) d.blockFrame = TBlockNumberFrame::None, d.everyBlockForm = TBlockNumberForm::Skipped;
    if (Among({74, 75}, n)) d.blockFrame = TBlockNumberFrame::Colon;
    if (n == 87) d.everyBlockForm = TBlockNumberForm::Deckel, d.blockNumberLimit = 9999;
    if (Among({9, 106}, n)) d.everyBlockForm = TBlockNumberForm::SixDigits, d.blockNumberLimit = 999999;
    if (n == 1) d.blockNumberLimit = 65535;
    if (Among({30, 37, 40, 83}, n)) d.blockNumberLimit = 999999999;
    if (n == 67) d.blockNumberLimit = 8999;
    if (n == 44) d.numbering = TBlockNumbering::Never;
    if (Among({11, 12, 14}, n)) d.numbering = TBlockNumbering::Always;
  }
}

int16_t RunBlockNumberMode(const TNcDialect& d, int16_t settingsMode) {
  switch (d.numbering) {
    case TBlockNumbering::Never: return kNumberNone;
    case TBlockNumbering::Always:  // a mode outside 1..4 numbers nothing, as "none"
      return settingsMode >= kNumberEvery && settingsMode <= kNumberAfterTool ? settingsMode : int16_t(kNumberEvery);
    case TBlockNumbering::AsSettings: break;
  }
  return settingsMode;
}

void FlushNcBuffer(TPostProcessorContext& c) {
  const size_t fill = c.OutputBufferFill;
  c.OutputBufferFill = 0;
  if (fill == 0 || c.OutputFailed) return;
  if (c.Sink == nullptr || c.Sink->Write(c.OutputBuffer, fill) != fill) c.OutputFailed = true;
}

void WriteNcText(TPostProcessorContext& c, std::string_view text) {
  if (text.size() >= size_t(kOutputBufferSize)) text = text.substr(0, kOutputBufferSize - 1);
  if (c.OutputBufferFill + text.size() >= size_t(kOutputBufferSize)) FlushNcBuffer(c);
  std::memcpy(c.OutputBuffer + c.OutputBufferFill, text.data(), text.size());
  c.OutputBufferFill = uint16_t(c.OutputBufferFill + text.size());
}

void WriteNcTextLine(TPostProcessorContext& c, std::string_view text) {
  char line[kNcTextCapacity + 2];
  const size_t n = text.size() < kNcTextCapacity ? text.size() : kNcTextCapacity;
  std::memcpy(line, text.data(), n);
  line[n] = '\r';
  line[n + 1] = '\n';
  WriteNcText(c, std::string_view(line, n + 2));
}

namespace {

// Whether BlockNumberText writes a number for this block. Most blocks of a
// program have none (numbers after rapids or tool calls only, or none at
// all): they take no text for it.
bool BlockMayGetNumber(const TPostProcessorContext& c) {
  switch (c.Settings.BlockNumberMode) {
    case kNumberEvery:
    case kNumberTens: return true;
    case kNumberAfterRapid: return c.BlockNumberAtRapid;
    case kNumberAfterTool: return c.BlockNumberAtToolCall;
    default: return false;
  }
}

// The few characters of a line's lead or close, copied one by one: a call
// of memcpy would cost more than the copy.
inline char* CopyShort(char* to, const char* from, size_t n) {
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
  return to + n;
}

// Block number + text (cut together at 255 characters) + line end, straight
// into the buffer. A text kept in a TNcText is copied in chunks.
template <typename CopyText>
void PutLine(TPostProcessorContext& c, size_t textSize, CopyText copyText) {
  TNcText prefix;
  if (BlockMayGetNumber(c)) BlockNumberText(c, prefix);
  else if (c.NextBlockNumber > c.BlockNumberLimit) c.NextBlockNumber = 1;  // as BlockNumberText leaves it
  const size_t n = std::min(textSize, kNcTextCapacity - prefix.Size());
  const std::string_view end = NcLineEnd(c);
  const size_t total = prefix.Size() + n + end.size();
  if (c.OutputBufferFill + total >= size_t(kOutputBufferSize)) FlushNcBuffer(c);
  char* out = c.OutputBuffer + c.OutputBufferFill;
  for (size_t i = 0; i < prefix.Size(); i += kNcChunk) std::memcpy(out + i, prefix.Data() + i, kNcChunk);
  copyText(out + prefix.Size(), n);
  char* e = out + prefix.Size() + n;
  const size_t k = end.size();  // two to four characters
  if (k > 0) e[0] = end[0];
  if (k > 1) e[1] = end[1];
  if (k > 2) e[2] = end[2];
  if (k > 3) e[3] = end[3];
  c.OutputBufferFill = uint16_t(c.OutputBufferFill + total);
}

}  // namespace

void WriteNcLine(TPostProcessorContext& c, std::string_view text) {
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return;
  PutLine(c, text.size(), [&](char* to, size_t n) { std::memcpy(to, text.data(), n); });
}

void WriteNcLine(TPostProcessorContext& c, std::string_view lead, const TNcText& words, std::string_view close) {
  const size_t total = lead.size() + words.Size() + close.size();
  // A line that could reach the text's capacity is put together first,
  // cut where a text is cut.
  if (total > kNcTextCapacity / 2) {
    TNcText line(lead);
    line += words;
    line += close;
    WriteNcLine(c, line);
    return;
  }
  // Straight into the buffer: a text put together and copied at once waits
  // for its own stores. A blank in front of the line is left out.
  const bool blank = (!lead.empty() ? lead[0] : !words.Empty() ? words[0] : !close.empty() ? close[0] : '\0') == ' ';
  const size_t skipLead = blank && !lead.empty() ? 1 : 0;
  const size_t skipWords = blank && lead.empty() && !words.Empty() ? 1 : 0;
  const size_t skipClose = blank && lead.empty() && words.Empty() ? 1 : 0;
  if (total == (blank ? 1 : 0)) return;
  PutLine(c, total - (blank ? 1 : 0), [&](char* to, size_t) {
    to = CopyShort(to, lead.data() + skipLead, lead.size() - skipLead);
    for (size_t i = skipWords; i < words.Size(); i += kNcChunk) std::memcpy(to + i - skipWords, words.Data() + i, kNcChunk);
    to += words.Size() - skipWords;
    CopyShort(to, close.data() + skipClose, close.size() - skipClose);
  });
}

void WriteNcLine(TPostProcessorContext& c, const TNcText& text) {
  const size_t skip = !text.Empty() && text[0] == ' ' ? 1 : 0;
  if (text.Size() == skip) return;
  PutLine(c, text.Size() - skip, [&](char* to, size_t n) {
    for (size_t i = 0; i < n; i += kNcChunk) std::memcpy(to + i, text.Data() + skip + i, kNcChunk);
  });
}

}  // namespace nc
