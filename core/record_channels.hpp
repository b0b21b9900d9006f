#pragma once
// Eight numbered channels, each holding one open record file, and the shared
// page buffers through which operations move path records and relief rows.
//
// An operation opens its input and output on channels, allocates the page
// buffer of the record size once around its own loop (RecordBuffers), moves
// up to 5000 records a call with ReadRecords / WriteRecords, and closes the
// channels. Channel 0 means "no channel": it is what a failed OpenChannel
// gives, and the other calls ignore it.
#include <cstdint>
#include <string>

#include "core/checked_files.hpp"
#include "core/path_records.hpp"

namespace core {

inline constexpr int kChannelCount = 8;
inline constexpr uint16_t kPageRecords = 5000;        // the most records one call moves
inline constexpr uint16_t kPageBufferRecords = 5001;  // one more than a page
inline constexpr uint16_t kReliefRowCells = 65535;    // capacity ReliefRowBuffer must have

// Kinds of opening. A kind for writing is the kind for reading plus one.
enum : uint8_t {
  kChannelPath = 1,         // 13-byte records, existing file
  kChannelPathNew = 2,      // 13-byte records, created or emptied
  kChannelPath2D = 3,       // 9-byte records, existing file
  kChannelPath2DNew = 4,    // 9-byte records, created or emptied
  kChannelBytes = 5,        // bytes, existing file (read through ChannelFiles)
  kChannelBytesNew = 6,     // bytes, created or emptied
  kChannelRelief = 9,       // 2-byte relief cells (work files, ".RLF")
  kChannelReliefNew = 10,
  kChannelReliefVrl = 11,   // 2-byte relief cells of ".VRL" files
  kChannelReliefVrlNew = 12,
};

// The open file of each channel (index 0 unused). Byte files and file sizes
// are read through these directly.
extern TFile ChannelFiles[kChannelCount + 1];
// 0 = free; otherwise the kind of the channel's opening. Index 0 is unused.
extern uint8_t ChannelKinds[kChannelCount + 1];

// Null while not allocated.
extern TPathRecord* PathPageBuffer;      // kPageBufferRecords records, kinds 1 and 2
extern TPathRecord2D* PathPageBuffer2D;  // kPageBufferRecords records, kinds 3 and 4
// Kinds 9-12. Owned by the relief code, which allocates at least
// kReliefRowCells cells and sets (and later clears) this pointer.
extern int16_t* ReliefRowBuffer;

// Record size in bytes of a kind of opening; 0 for kinds no opening has.
int32_t RecordSizeOfKind(uint8_t kind);

// Opens the file on the lowest free channel: kinds 1, 3, 5, 9, 11 open an
// existing file with the access mode (kAccessRead .. kAccessReadWrite), kinds
// 2, 4, 6, 10, 12 create or empty it. channel is 0 when no channel is free
// (no message), for kind 0 or another unknown kind (error box of text 3), and
// when the opening failed: the failure is reported (error box
// " File-Error IOResult=" with the code, journal "IOFehler(1) " + code) and
// IoErrorCode is left at 1.
void OpenChannel(const std::string& name, uint8_t kind, int16_t& channel, uint8_t accessMode);
// Moves the position to a record index. A failure is not reported here; the
// next read or write reports it.
void SeekChannel(int16_t channel, int32_t record);
void SeekChannelEnd(int16_t channel);  // to the record count, for appending
// Up to n records (at most the buffer's capacity) from the channel's position
// into records 0.. of the page buffer of its kind; read is fewer at the end of
// the file and 0 at its end, on failure (IoErrorCode 1011, reported), for
// channel 0, a channel not open, a byte channel (5, 6) or a missing buffer.
void ReadRecords(int16_t channel, uint16_t n, uint16_t& read);
// Records 0..n-1 of the page buffer of the channel's kind; written as above.
void WriteRecords(int16_t channel, uint16_t n, uint16_t& written);
// The same with a buffer of the caller, which holds n records of the
// channel's record size: for operations that may run while another one holds
// the shared page buffer. False when the read or write failed (reported).
bool ReadRecordsInto(int16_t channel, void* buffer, uint16_t n, uint16_t& read);
bool WriteRecordsFrom(int16_t channel, const void* buffer, uint16_t n, uint16_t& written);
// Closes the channel's file and frees the channel; for a channel that is not
// open only the journal line "Fehler CloseFile " + number.
void CloseChannel(int16_t channel);
// true allocates the page buffer of the kind (1, 2: PathPageBuffer; 3, 4:
// PathPageBuffer2D), false frees it; other kinds do nothing. Allocating a
// buffer that is already allocated is a fault of the caller: it asserts, and
// a release build keeps the buffer (and its contents) as it is.
void RecordBuffers(uint8_t kind, bool allocate);

// Closes every open channel without journalling, frees the page buffers.
void ResetRecordChannelsState();

}  // namespace core
