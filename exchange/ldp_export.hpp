#pragma once
// LANG LDP project files, the binary jobs of LANG machines: a fixed header
// ("LDRIVER-Projekt-Datei"), the file's own name, all point records of the
// path, a program block, one 128-byte entry per tool object (its tool,
// point range, path length, box and colour) and an index list. Command
// 3130 offers an export with a save dialog, one to a remembered name
// (settings block 51) and the choice of that name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/param_store.hpp"

namespace exchange {

inline constexpr int kLdpMaxObjects = 100;

#pragma pack(push, 1)
struct TLdpHeader {
  core::ShortString<21> title;  // "LDRIVER-Projekt-Datei"
  uint8_t zero[10];
  int16_t one1, one2;
  int16_t tools1, tools2;       // N twice
};
struct TLdpProgramBlock {
  uint8_t zero[13];
  core::ShortString<4> name;    // "TRUV"
  uint8_t reserved[14];
};
struct TLdpObjectEntry {
  float diameter, tipWidth, cornerRadius, feedXY, depth, retractHeight, cutWidth, spindleSpeed, toolLife;
  uint8_t zero36[4];
  int16_t coneAngle, toolNumber, zero44, zero46;
  int32_t firstPoint, pointCount;
  float box[4];                 // minimum x, minimum y, maximum x, maximum y
  core::ShortString<21> name;
  float pathLength;
  int32_t colour;               // RGB, red in the low byte
  uint8_t zero102[5];
  float box2[4];
  uint8_t zero123;
  int16_t feedZ;                // Z feed x 1000
  uint8_t zero126[2];
};
#pragma pack(pop)
static_assert(sizeof(TLdpHeader) == 40 && sizeof(TLdpProgramBlock) == 32 && sizeof(TLdpObjectEntry) == 128);
static_assert(offsetof(TLdpObjectEntry, coneAngle) == 40 && offsetof(TLdpObjectEntry, firstPoint) == 48);
static_assert(offsetof(TLdpObjectEntry, name) == 72 && offsetof(TLdpObjectEntry, pathLength) == 94);
static_assert(offsetof(TLdpObjectEntry, colour) == 98 && offsetof(TLdpObjectEntry, box2) == 107);
static_assert(offsetof(TLdpObjectEntry, feedZ) == 124);

enum class TLdpResult : uint8_t { Nothing, Written, TooManyObjects, WriteFailed };

// Writes the LDP file from a copy of the path file prepared for outside
// machines in the work folder; the path file itself is never changed. More
// than 100 tools or object ends: the warning of text 1290 and no file. A
// failed write: text 8, the old file kept. Nothing for an empty or missing
// path file or an empty name.
TLdpResult WriteLdpFile(const std::string& pathFile, const std::string& ldpFile);

// A name not empty whose folder exists.
bool LdpPathUsable(const std::string& name);
void ExportLdpWithDialog(const std::string& pathFile);
void SetLdpExportPath(std::string& remembered);
void ExportLdpToRememberedPath(const std::string& pathFile, std::string& remembered);
// Command 3130.
void ExportLdpMenu(const std::string& pathFile);

}  // namespace exchange
