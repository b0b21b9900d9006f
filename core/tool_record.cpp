#include "core/tool_record.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/base_drawing.hpp"

namespace core {

namespace {

constexpr int kNamePieceLength = 10;  // characters of the name per record 152/153
constexpr float kLayerToolFileStrategy = 40.0f;

// Colour numbers of layers 1..10 of the 27-step cycle; 11..26 are palette
// entries 16..31.
constexpr int16_t kLayerCycleColors[10] = {6, 2, 3, 1, 5, 14, 10, 11, 9, 13};

int16_t DefaultLayerColor(int16_t layer) {
  const int r = (layer % 50) % 27;  // remainders keep the sign of the layer
  if (r < 0) return 6;
  if (r == 0) return 8;
  if (r <= 10) return kLayerCycleColors[r - 1];
  return int16_t(r + 5);
}

// The colour number whose tool colour is rgb; 4 shares its colour with 6
// and never comes back, anything unknown comes back as 15.
int16_t ColorNumberOfToolRgb(int32_t rgb) {
  for (int16_t n = 0; n <= 14; ++n)
    if (n != 4 && RgbOfColorNumber(n) == rgb) return n;
  return 15;
}

// x rounded to the nearest whole number when 0 <= x < 256, else 0.
uint8_t ByteOfCode(float x) {
  if (!(x >= 0.0f && x < 256.0f)) return 0;
  const float r = std::nearbyint(x);
  return r >= 256.0f ? 0 : uint8_t(r);
}

int16_t RoundedToolNumber(float z) {
  if (!(z > -32768.5f && z < 32767.5f)) return 0;
  return int16_t(std::nearbyint(z));
}

TPathRecord Record(uint8_t kind, float x, float y, float z) { return TPathRecord{kind, x, y, z}; }

// A piece of the name as the twelve bytes behind the kind byte: a length
// byte of 10 and ten characters, padded with blanks.
TPathRecord NamePieceRecord(uint8_t kind, const std::string& name, size_t from) {
  uint8_t bytes[sizeof(TPathRecord)] = {kind, uint8_t(kNamePieceLength)};
  std::memset(bytes + 2, ' ', kNamePieceLength);
  if (from < name.size()) {
    const size_t n = std::min<size_t>(kNamePieceLength, name.size() - from);
    std::memcpy(bytes + 2, name.data() + from, n);
  }
  TPathRecord r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

std::string NamePieceOf(const TPathRecord& r) {
  uint8_t bytes[sizeof(TPathRecord)];
  std::memcpy(bytes, &r, sizeof bytes);
  const size_t n = std::min<size_t>(bytes[1], kNamePieceLength);
  return std::string(reinterpret_cast<const char*>(bytes + 2), n);
}

}  // namespace

void InitToolRecord(TToolRecord& tool, int16_t colour) {
  uint8_t reserved[sizeof tool.Reserved134];
  std::memcpy(reserved, tool.Reserved134, sizeof reserved);
  tool = TToolRecord{};
  std::memcpy(tool.Reserved134, reserved, sizeof reserved);
  tool.Version = kToolRecordVersion;
  tool.RetractHeight = 0.5f;
  tool.CuttingRadius = 2.0f;
  tool.FeedXY = 2.0f;
  tool.FeedZ = 1.0f;
  tool.ColorNumber = colour;
}

void UpgradeToolRecord(TToolRecord& tool) {
  if (tool.Version > 52) return;
  tool.Version = kToolRecordVersion;
  tool.Byte107 = 0;
  tool.ChipEntryAngle = 0.0f;
  tool.Value128 = 0.0f;
}

int16_t ToolLayerColor(int16_t layer) {
  return ParamHooks.LayerColor != nullptr ? ParamHooks.LayerColor(layer) : DefaultLayerColor(layer);
}

void WriteToolTableDefaults() {
  TToolTable table{};
  for (int n = 0; n < kToolTableEntries; ++n) InitToolRecord(table[size_t(n)], ToolLayerColor(int16_t(n)));
  WriteParamBlock(kToolTableBlock, table.data(), int(sizeof table));
}

std::string FormatToolValue(int width, int decimals, float value) {
  char buf[400];
  width = std::clamp(width, 0, 255), decimals = std::clamp(decimals, 0, 255);
  if (decimals < width) {
    const int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, double(value));
    const size_t length = std::clamp<size_t>(size_t(std::max(n, 0)), 0, sizeof buf - 1);
    return std::string(buf, width == 8 ? std::min<size_t>(length, 8) : length);
  }
  const int n = std::snprintf(buf, sizeof buf, "%10.*f", decimals, double(value));
  size_t end = std::clamp<size_t>(size_t(std::max(n, 0)), 0, sizeof buf - 1);
  // The decimals are found by the point, so that long numbers are trimmed
  // alike; the point goes with the last zero.
  if (decimals == 3 && width < 3 && std::memchr(buf, '.', end) != nullptr) {
    int dropped = 0;
    while (dropped < 3 && end > 0 && buf[end - 1] == '0') --end, ++dropped;
    if (dropped == 3 && end > 0) --end;
  }
  size_t begin = 0;
  while (begin < end && buf[begin] == ' ') ++begin;
  return std::string(buf + begin, end - begin);
}

std::string ToolNumberText(int32_t number) { return std::to_string(int16_t(number)); }

std::string ToolDescriptionText(TToolRecord& tool) {
  std::string name = tool.Name.Get();
  name.erase(name.find_last_not_of(' ') + 1);
  tool.Name.Set(name);
  // Appended piece by piece: GCC 12 warns wrongly about "literal" + string.
  std::string text = "T";
  const auto add = [&](const char* label, const std::string& value) { text.append(label).append(value); };
  text += ToolNumberText(tool.ToolNumber);
  add(" FrS=", FormatToolValue(5, 3, tool.TipWidth));
  if (tool.CornerRadius > 0.0f) add(" FrK=", FormatToolValue(0, 3, tool.CornerRadius));
  add(" FWi=", FormatToolValue(5, 3, tool.ConeAngle));
  add(" SnR=", FormatToolValue(5, 3, tool.CuttingRadius));
  add(" FEt=", FormatToolValue(6, 3, tool.EngravingDepth));
  add("  ", name);
  return text;
}

TToolPathRecords ToolToPathRecords(const TToolRecord& tool, bool layerToolFile) {
  const std::string name = tool.Name.Get();
  TToolPathRecords r;
  r[0] = Record(150, tool.CuttingRadius, tool.TipWidth, tool.ConeAngle);
  // The colour travels as its RGB value in the bytes of z, not as a number.
  const int32_t rgb = RgbOfColorNumber(tool.ColorNumber);
  float rgbBits;
  std::memcpy(&rgbBits, &rgb, sizeof rgbBits);
  r[1] = Record(151, tool.CornerRadius, 0.0f, rgbBits);
  r[2] = NamePieceRecord(152, name, 0);
  r[3] = NamePieceRecord(153, name, kNamePieceLength);
  r[4] = Record(154, tool.CuttingRadius, tool.TipWidth, tool.ConeAngle);
  const float strategy = layerToolFile ? kLayerToolFileStrategy : float(tool.OperationCode);
  r[5] = Record(155, strategy, float(tool.PassCode), tool.FeedZ);
  r[6] = Record(156, tool.FeedXY, tool.EngravingDepth, tool.RetractHeight);
  r[7] = Record(157, tool.SpindleSpeed, tool.ToolLife, float(tool.ToolNumber));
  return r;
}

void DecodeToolAttribute(const TPathRecord& record, TToolRecord& tool) {
  switch (record.kind) {
    case 150:
      tool.CuttingRadius = record.x, tool.TipWidth = record.y, tool.ConeAngle = record.z;
      break;
    case 151: {
      const float z = record.z;
      int32_t rgb;
      std::memcpy(&rgb, &z, sizeof rgb);
      tool.CornerRadius = record.x;
      tool.ColorNumber = ColorNumberOfToolRgb(rgb);
      break;
    }
    case 152:
      tool.Name.Set(NamePieceOf(record));
      break;
    case 153:
      tool.Name.Set(tool.Name.Get() + NamePieceOf(record));
      break;
    case 155:
      tool.OperationCode = ByteOfCode(record.x), tool.PassCode = ByteOfCode(record.y), tool.FeedZ = record.z;
      break;
    case 156:
      tool.FeedXY = record.x, tool.EngravingDepth = record.y, tool.RetractHeight = record.z;
      break;
    case 157:
      tool.SpindleSpeed = record.x, tool.ToolLife = record.y;
      tool.ToolNumber = RoundedToolNumber(record.z);
      tool.CutWidthCapped = 0;
      break;
    default:
      break;
  }
}

}  // namespace core
