/*
 * Reads and writes the length-prefixed name fields of a relief head and turns its unusable steps
 * and z scale into 0. A name is read with its length byte limited to the field, so a damaged
 * length byte never reads past the field into the next one.
 */
#include "core/relief_header.hpp"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

std::string ShortStringOf(const uint8_t* field, size_t capacity) {
  const size_t n = std::min<size_t>(field[0], capacity);
  return std::string(reinterpret_cast<const char*>(field + 1), n);
}

}  // namespace

void ClearUnusableReliefSteps(TReliefHeader& h) {
  // !(v >= 0) is true for NaN and for negatives; isfinite adds +infinity.
  const auto unusable = [](float v) { return !(v >= 0) || !std::isfinite(v); };
  if (unusable(h.StepX)) h.StepX = 0;
  if (unusable(h.StepY)) h.StepY = 0;
  if (unusable(h.ZScale)) h.ZScale = 0;
}

std::string ReliefHeaderName(const TReliefHeader& h) { return ShortStringOf(h.Name, sizeof h.Name - 1); }

std::string ReliefHeaderShortName(const TReliefHeader& h) {
  return ShortStringOf(h.ShortName, sizeof h.ShortName - 1);
}

void SetReliefHeaderName(TReliefHeader& h, const std::string& name) {
  const size_t n = std::min(name.size(), sizeof h.Name - 1);
  std::fill(std::begin(h.Name), std::end(h.Name), uint8_t(0));
  h.Name[0] = uint8_t(n);
  std::copy_n(name.begin(), n, h.Name + 1);
}

}  // namespace core
