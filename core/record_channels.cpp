/*
 * Keeps a table of numbered file channels. The kind of each channel fixes its record size and
 * whether opening reads an existing file or goes through FileRewrite. OpenChannel takes a free
 * slot. ReadRecords and WriteRecords move records between the file and the shared page of the
 * channel's kind, which RecordBuffers must allocate first. ReadRecordsInto and WriteRecordsFrom
 * use the caller's buffer and report failure through IoErrorCode. CloseChannel frees the slot;
 * kind 0 marks a free one.
 */
#include "core/record_channels.hpp"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "core/language_texts.hpp"

namespace core {

// Indexed by channel number from 1 to kChannelCount; slot 0 is never used, so a channel of 0 means
// none.
TFile ChannelFiles[kChannelCount + 1];
uint8_t ChannelKinds[kChannelCount + 1] = {};
// These mirror gPathPage and gPathPage2D, and only RecordBuffers sets them, so they are null
// whenever those pages are freed.
TPathRecord* PathPageBuffer = nullptr;
TPathRecord2D* PathPageBuffer2D = nullptr;
int16_t* ReliefRowBuffer = nullptr;

namespace {

// The text number of the error box shown for a kind that has no record size.
constexpr uint16_t kTextBadKind = 3;

std::unique_ptr<TPathRecord[]> gPathPage;
std::unique_ptr<TPathRecord2D[]> gPathPage2D;

bool IsOpenChannel(int16_t channel) {
  return channel >= 1 && channel <= kChannelCount && ChannelKinds[channel] != 0;
}

// Odd kinds open an existing file with FileReset; even kinds go through FileRewrite.
bool OpensExisting(uint8_t kind) { return kind % 2 == 1; }

// The page buffer of a kind and how many records it holds; null for byte
// channels and buffers not allocated.
void* PageOfKind(uint8_t kind, uint16_t& capacity) {
  // Each path kind and its twin for new files share one page of kPageBufferRecords records.
  capacity = kPageBufferRecords;
  switch (kind) {
    case kChannelPath:
    case kChannelPathNew: return PathPageBuffer;
    case kChannelPath2D:
    case kChannelPath2DNew: return PathPageBuffer2D;
    case kChannelRelief:
    case kChannelReliefNew:
    case kChannelReliefVrl:
    case kChannelReliefVrlNew: capacity = kReliefRowCells; return ReliefRowBuffer;
    default: capacity = 0; return nullptr;
  }
}

// The 16-bit block calls take counts up to 32767; relief rows may be longer.
uint16_t BlockRead(TFile& f, void* buffer, uint16_t n) {
  // n counts records. A count above 32767 goes through the long call, and the result fits back
  // into uint16_t because it cannot exceed n.
  if (n <= INT16_MAX) {
    int16_t read = 0;
    FileBlockRead(f, buffer, int16_t(n), read);
    return uint16_t(read);
  }
  int32_t read = 0;
  FileBlockReadLong(f, buffer, n, read);
  return uint16_t(read);
}

uint16_t BlockWrite(TFile& f, const void* buffer, uint16_t n) {
  if (n <= INT16_MAX) {
    int16_t written = 0;
    FileBlockWrite(f, buffer, int16_t(n), written);
    return uint16_t(written);
  }
  int32_t written = 0;
  FileBlockWriteLong(f, buffer, n, written);
  return uint16_t(written);
}

// Runs one block call with IoErrorCode cleared so that its failure can be
// told from an older code; the older code comes back when the call succeeds.
template <typename Call>
bool Checked(Call call) {
  // If a code such as 1001 is left from an earlier failure, a successful call restores it and
  // returns true. A failing call returns false and keeps its own code.
  const int32_t before = IoErrorCode;
  IoErrorCode = 0;
  call();
  if (IoErrorCode != 0) return false;
  IoErrorCode = before;
  return true;
}

void ReportFailedOpening(int16_t n) {
  const int32_t code = IoErrorCode;
  // The message number is the code plus 10000, so 1001 shows text 11001; afterwards IoErrorCode is
  // set to 1.
  ShowErrorText(uint16_t(code + 10000));
  ChannelKinds[n] = 0;
  LogFileError(0, "IOFehler(1) " + std::to_string(code));
  IoErrorCode = 1;
}

}  // namespace

// Bytes per record: 13 for path kinds, 9 for 2D path kinds, 1 for byte kinds and 2 for relief
// kinds. A result of 0 marks a kind that OpenChannel refuses.
int32_t RecordSizeOfKind(uint8_t kind) {
  switch (kind) {
    case kChannelPath:
    case kChannelPathNew: return int32_t(sizeof(TPathRecord));
    case kChannelPath2D:
    case kChannelPath2DNew: return int32_t(sizeof(TPathRecord2D));
    case kChannelBytes:
    case kChannelBytesNew: return 1;
    case kChannelRelief:
    case kChannelReliefNew:
    case kChannelReliefVrl:
    case kChannelReliefVrlNew: return 2;
    default: return 0;
  }
}

void OpenChannel(const std::string& name, uint8_t kind, int16_t& channel, uint8_t accessMode) {
  channel = 0;
  const int32_t recordSize = RecordSizeOfKind(kind);
  if (recordSize == 0) {  // kind 0, and the kinds no operation uses (7, 8, 13 ...)
    ShowErrorText(kTextBadKind);
    return;
  }
  // The lowest free slot is taken; when every slot is busy, the call returns channel 0 without any
  // message.
  int16_t n = 1;
  while (n <= kChannelCount && ChannelKinds[n] != 0) ++n;
  if (n > kChannelCount) return;
  // The kind is stored before opening so that the slot counts as taken; a failed opening frees it
  // again in ReportFailedOpening.
  ChannelKinds[n] = kind;
  TFile& f = ChannelFiles[n];
  FileAssign(f, name);
  if (OpensExisting(kind)) {
    FileReset(f, recordSize, accessMode);
  } else {
    FileRewrite(f, recordSize);
  }
  // Judged by the file itself rather than by IoErrorCode alone, so that a
  // code left over from an earlier failure cannot free a channel whose file
  // is open.
  if (!f.stream.IsOpen()) {
    // Any other code is replaced here, so the text shown is always 11001 or 11008.
    if (IoErrorCode != 1001 && IoErrorCode != 1008) IoErrorCode = OpensExisting(kind) ? 1001 : 1008;
    ReportFailedOpening(n);
    return;
  }
  channel = n;
}

// The byte offset is the record number times the record size, so record 10 of a 13-byte channel is
// at byte 130.
void SeekChannel(int16_t channel, int32_t record) {
  if (!IsOpenChannel(channel)) return;
  TFile& f = ChannelFiles[channel];
  // A negative position is refused and the position stays where it was.
  (void)f.stream.Seek(int64_t(record) * f.recordSize);
}

void SeekChannelEnd(int16_t channel) {
  if (!IsOpenChannel(channel)) return;
  // Positions one record past the last, so the next write appends.
  SeekChannel(channel, FileRecordCount(ChannelFiles[channel]));
}

bool ReadRecordsInto(int16_t channel, void* buffer, uint16_t n, uint16_t& read) {
  read = 0;
  // A closed channel, a null buffer or a count of 0 reads nothing and still reports success.
  if (!IsOpenChannel(channel) || buffer == nullptr || n == 0) return true;
  return Checked([&] { read = BlockRead(ChannelFiles[channel], buffer, n); });
}

bool WriteRecordsFrom(int16_t channel, const void* buffer, uint16_t n, uint16_t& written) {
  written = 0;
  if (!IsOpenChannel(channel) || buffer == nullptr || n == 0) return true;
  return Checked([&] { written = BlockWrite(ChannelFiles[channel], buffer, n); });
}

void ReadRecords(int16_t channel, uint16_t n, uint16_t& read) {
  read = 0;
  if (!IsOpenChannel(channel)) return;
  uint16_t capacity = 0;
  void* page = PageOfKind(ChannelKinds[channel], capacity);
  assert(page != nullptr || capacity == 0);  // the operation forgot RecordBuffers
  // Byte channels have capacity 0 and read nothing. A path kind whose page was never allocated
  // trips the assertion, or reads nothing when NDEBUG is defined.
  if (page == nullptr) return;
  if (n > capacity) n = capacity;
  // Not wrapped in Checked: a failure leaves its code in IoErrorCode for the caller.
  read = BlockRead(ChannelFiles[channel], page, n);
}

void WriteRecords(int16_t channel, uint16_t n, uint16_t& written) {
  written = 0;
  if (!IsOpenChannel(channel) || n == 0) return;
  uint16_t capacity = 0;
  const void* page = PageOfKind(ChannelKinds[channel], capacity);
  assert(page != nullptr || capacity == 0);
  if (page == nullptr) return;
  if (n > capacity) n = capacity;
  written = BlockWrite(ChannelFiles[channel], page, n);
}

void CloseChannel(int16_t channel) {
  // Closing a free or out-of-range slot only logs the channel number.
  if (!IsOpenChannel(channel)) {
    LogFileError(0, "Fehler CloseFile " + std::to_string(channel));
    return;
  }
  FileClose(ChannelFiles[channel]);
  ChannelKinds[channel] = 0;
}

void RecordBuffers(uint8_t kind, bool allocate) {
  switch (kind) {
    case kChannelPath:
    case kChannelPathNew:
      if (allocate) {
        assert(gPathPage == nullptr && "page buffer allocated twice");
        // When NDEBUG is defined, a second allocation keeps the existing page and its contents.
        if (gPathPage == nullptr) gPathPage = std::make_unique<TPathRecord[]>(kPageBufferRecords);
      } else {
        // Freeing through either twin kind frees the one shared page.
        gPathPage.reset();
      }
      PathPageBuffer = gPathPage.get();
      break;
    case kChannelPath2D:
    case kChannelPath2DNew:
      if (allocate) {
        assert(gPathPage2D == nullptr && "page buffer allocated twice");
        if (gPathPage2D == nullptr) gPathPage2D = std::make_unique<TPathRecord2D[]>(kPageBufferRecords);
      } else {
        gPathPage2D.reset();
      }
      PathPageBuffer2D = gPathPage2D.get();
      break;
    // Relief and byte kinds own no page here.
    default: break;
  }
}

void ResetRecordChannelsState() {
  // Every stream is closed without checking the result, and every slot is emptied; both path pages
  // are then freed.
  for (int i = 1; i <= kChannelCount; ++i) {
    (void)ChannelFiles[i].stream.Close();
    ChannelFiles[i] = TFile{};
    ChannelKinds[i] = 0;
  }
  RecordBuffers(kChannelPath, false);
  RecordBuffers(kChannelPath2D, false);
}

}  // namespace core
