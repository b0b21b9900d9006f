#pragma once
// The group-code / value line pairs a DXF file is made of: the file's lines
// read in blocks (CR LF, LF and a lone CR each end a line), and each pair's
// code and value, with the value as a number where the code names one.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_stream.hpp"

namespace exchange {

std::string_view DxfTrim(std::string_view s);
// Whole-string conversions: a leading '+' is allowed, nothing after the number.
bool ParseDxfInt(std::string_view s, int32_t& v);
bool ParseDxfNumber(std::string_view s, double& v);  // finite only
std::string DxfUpper(std::string_view s);

class TDxfLineReader {
 public:
  bool Open(const std::string& name);
  // False at the end of the file or on a read error (Failed). The line stays
  // valid until the next call.
  bool Next(std::string_view& line);
  int32_t LineNumber() const { return lineNo_; }
  bool Failed() const { return failed_; }

 private:
  size_t FindEnd();
  void Fill();
  static constexpr size_t kBlock = 1 << 16;
  platform::FileStream file_;
  std::string buffer_;
  size_t pos_ = 0;
  int32_t lineNo_ = 0;
  bool eof_ = false, skipLf_ = false, failed_ = false;
};

// One pair after another. A code line that is not a number in -32768..32767
// stops the reading with its line number (BadCodeLine).
class TDxfGroupReader {
 public:
  bool Open(const std::string& name) { return lines_.Open(name); }
  // False at the end, on a read error or at a bad code line.
  bool Next();
  int32_t Code() const { return code_; }
  std::string_view Value() const { return value_; }  // trimmed
  // The value as a number, for codes 10..999 (but 310, binary data).
  bool HasNumber() const { return numberValid_; }
  double Number() const { return number_; }
  int32_t LineNumber() const { return lines_.LineNumber(); }
  int32_t BadCodeLine() const { return badCodeLine_; }
  bool Failed() const { return lines_.Failed(); }

 private:
  TDxfLineReader lines_;
  int32_t code_ = 0, badCodeLine_ = 0;
  std::string_view value_;
  double number_ = 0;
  bool numberValid_ = false;
};

}  // namespace exchange
