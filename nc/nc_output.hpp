#pragma once
// Every character of an NC program passes through here: WriteNcLine writes
// one block (block number, words, line end), WriteNcText raw text. Both go
// through the run's 5000-byte buffer, which FlushNcBuffer hands to the run's
// sink; a text is never split between two flushes.
//
// The sink stands between the buffer and the disk. The program's own sink
// writes a temporary file beside the NC file and puts it in place only when
// the run ends complete or cancelled, so a failed run leaves the old file as
// it was. Tests put a sink of their own in its place.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

class TNcSink {
 public:
  virtual ~TNcSink() = default;
  // Prepares the output for the NC file; false when it cannot be created.
  virtual bool Begin(const std::string& ncFile) = 0;
  // Bytes taken; fewer than size means the write failed.
  virtual size_t Write(const char* data, size_t size) = 0;
  // keep: closes the output and puts it in place of the NC file; false when
  // that failed (the old file then stays). !keep: drops what was written.
  virtual bool Finish(bool keep) = 0;
};

// The program's sink: a temporary file beside the NC file.
std::unique_ptr<TNcSink> MakeNcFileSink();
// Where WriteNcProgram gets its sink; tests replace it.
extern std::unique_ptr<TNcSink> (*NcSinkFactory)();

// Appends the text to the output buffer, flushing first when it would fill it.
void WriteNcText(TPostProcessorContext& c, std::string_view text);
// WriteNcText of the text followed by CR LF, the text cut to 255 characters
// so that the line end is never lost.
void WriteNcTextLine(TPostProcessorContext& c, std::string_view text);
// Hands the buffer to the sink and empties it. A short write sets
// OutputFailed, which no later flush clears; nothing more is written then.
void FlushNcBuffer(TPostProcessorContext& c);
// One NC block: one leading blank dropped, nothing for an empty text, else
// block number + text, cut to 255 characters, + the controller's line end.
void WriteNcLine(TPostProcessorContext& c, std::string_view text);
void WriteNcLine(TPostProcessorContext& c, const TNcText& text);
// The line lead + words + close, as WriteNcLine writes that text.
void WriteNcLine(TPostProcessorContext& c, std::string_view lead, const TNcText& words, std::string_view close);
// The block-number prefix of the next block; consumes a number when one is
// given out.
void BlockNumberText(TPostProcessorContext& c, TNcText& out);
// Each controller's block-number frame and form, its first number and its
// limit, and whether the settings may switch numbering off or on.
void FillBlockNumberProfiles(TNcDialect* profiles, int count);
// The run's numbering mode: the settings' mode as the controller allows it.
int16_t RunBlockNumberMode(const TNcDialect& d, int16_t settingsMode);
// NextBlockNumber in four digits with leading zeros (more when it has
// more); consumes it.
void DeckelBlockNumber(TPostProcessorContext& c, TNcText& out);
std::string_view NcLineEnd(const TPostProcessorContext& c);

// Decimal digits of a whole number, a minus sign for negative values.
void AppendDecimal(TNcText& out, int64_t value);
// The value in `width` digits with leading zeros (more when it has more).
void AppendZeroPadded(TNcText& out, int64_t value, int width);

}  // namespace nc
