#include "core/tool_record.hpp"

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

std::string Number(const char* format, float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, double(v));
  return buf;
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

void RaiseToolRecord(TToolRecord& tool) {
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

std::string ToolText(const TToolRecord& tool) {
  std::string name = tool.Name.Get();
  name.erase(name.find_last_not_of(' ') + 1);
  std::string text = "T";
  text += std::to_string(tool.ToolNumber);
  text += " FrS=" + Number("%5.3f", tool.TipWidth);
  if (tool.CornerRadius > 0.0f) text += " FrK=" + Number("%5.3f", tool.CornerRadius);
  text += " FWi=" + Number("%5.3f", tool.ConeAngle) + " SnR=" + Number("%5.3f", tool.CuttingRadius);
  text += " FEt=" + Number("%6.3f", tool.EngravingDepth) + "  " + name;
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
  r[4] = Record(154, 0.0f, 0.0f, 0.0f);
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
