#include "exchange/dxf_groups.hpp"

#include <charconv>
#include <cmath>

namespace exchange {

std::string_view DxfTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool ParseDxfInt(std::string_view s, int32_t& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseDxfNumber(std::string_view s, double& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

std::string DxfUpper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return u;
}

bool TDxfLineReader::Open(const std::string& name) { return file_.Open(name, platform::OpenMode::Read) == 0; }

bool TDxfLineReader::Next(std::string_view& line) {
  for (;;) {
    const size_t end = FindEnd();
    if (end != std::string::npos) {
      line = std::string_view(buffer_).substr(pos_, end - pos_);
      pos_ = end + 1;
      if (buffer_[end] == '\r') skipLf_ = true;
      ++lineNo_;
      return true;
    }
    if (eof_) {
      if (pos_ >= buffer_.size()) return false;
      line = std::string_view(buffer_).substr(pos_);
      pos_ = buffer_.size();
      ++lineNo_;
      return true;
    }
    Fill();
  }
}

size_t TDxfLineReader::FindEnd() {
  if (skipLf_ && pos_ < buffer_.size()) {
    if (buffer_[pos_] == '\n') ++pos_;
    skipLf_ = false;
  }
  if (skipLf_) return std::string::npos;
  for (size_t i = pos_; i < buffer_.size(); ++i)
    if (buffer_[i] == '\n' || buffer_[i] == '\r') return i;
  return std::string::npos;
}

void TDxfLineReader::Fill() {
  buffer_.erase(0, pos_);
  pos_ = 0;
  const size_t kept = buffer_.size();
  buffer_.resize(kept + kBlock);
  int err = 0;
  const size_t n = file_.Read(buffer_.data() + kept, kBlock, err);
  buffer_.resize(kept + n);
  if (err != 0) failed_ = true;
  if (n == 0 || err != 0) {
    eof_ = true;
    skipLf_ = false;
  }
}

bool TDxfGroupReader::Next() {
  if (badCodeLine_ != 0) return false;
  std::string_view codeLine;
  if (!lines_.Next(codeLine)) return false;
  const int32_t lineNo = lines_.LineNumber();
  // Parsed before the value is read: reading on may move the line's bytes.
  int32_t code = 0;
  const bool isNumber = ParseDxfInt(DxfTrim(codeLine), code);
  if (!lines_.Next(value_)) value_ = {};
  if (!isNumber || code < -32768 || code > 32767) {
    badCodeLine_ = lineNo;
    return false;
  }
  code_ = code;
  value_ = DxfTrim(value_);
  numberValid_ = false;
  if (code >= 10 && code <= 999 && code != 310) numberValid_ = ParseDxfNumber(value_, number_);
  return !lines_.Failed();
}

}  // namespace exchange
