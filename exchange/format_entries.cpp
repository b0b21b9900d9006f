/*
 * Keeps one function pointer per TFormatEntry. RegisterFormatEntry fills a slot and
 * FormatEntryBuilt tests it. RunFormatEntry calls the slot with the path file and argument or, for
 * an empty slot, shows the missing-format warning with the slot's name from kNames.
 * ResetFormatEntries empties every slot and the plotter output hook.
 */
#include "exchange/format_entries.hpp"

#include <array>

#include "core/language_texts.hpp"

namespace exchange {

TPlotterDialectOutputFn PlotterDialectOutput = nullptr;

namespace {

constexpr int16_t kMsgFormatMissing = 4650;

// Value-initialised, so every slot starts empty.
std::array<TFormatEntryFn, kFormatEntryCount> Entries{};

// The names the formats go by, as the export labels and the file filters
// spell them; they are the same in every language. The export helper names
// its tools by their menu lines.
constexpr std::array<const char*, kFormatEntryCount> kNames = {
    "ZEI", "ZEI", "EPS/AI", "HP-GL", "NCD", "SLD/LG1", "ASCII", "Generic CADD MCR", "WMF", "Mastercam NCI",
    "Baublys DIG", "Kuhlmann SOR", "Excellon", "Baublys Zq3", "DXF", "DIN/ISO", "APT", "Nill & Ritz LOG",
    "PLT",
    "ZEI", "EPS", "HP-GL", "DXF", "ASCII", "LG1", "DIN/ISO", "DIN/ISO", "isel-ADI", "HP-GL 2D/3D",
    "HP-GL 2D/3D", "V2R", "DIN/ISO auto", "Laser", "Laser", "DATRON", "Kuhlmann SOR", "Roland Printer", "Baublys DIG",
    "Generic CADD MCR", "Mastercam NCI", "Baublys Zq3", "ZEI", "Baublys .3", "Nill & Ritz LOG", "LANG LDP",
    "Quorvel SLD", "Bitmap BMP/GIF/JPG", "via printer", "CNC",
    "", "", "", "", "", "", "", "", "", "",
};

// The array has one element per enum value and elements left unlisted would be null, so a name
// list shorter than TFormatEntry fails here.
static_assert(kNames.back() != nullptr, "a name for every entry");

}  // namespace

void RegisterFormatEntry(TFormatEntry entry, TFormatEntryFn fn) {
  // Count and values beyond it are ignored; a second registration replaces the first.
  if (entry < TFormatEntry::Count) Entries[size_t(entry)] = fn;
}

bool FormatEntryBuilt(TFormatEntry entry) { return entry < TFormatEntry::Count && Entries[size_t(entry)] != nullptr; }

std::string FormatEntryName(TFormatEntry entry) { return entry < TFormatEntry::Count ? kNames[size_t(entry)] : ""; }

void RunFormatEntry(TFormatEntry entry, const std::string& pathFile, int16_t argument) {
  if (FormatEntryBuilt(entry)) Entries[size_t(entry)](pathFile, argument);
  else ShowFormatMissing(FormatEntryName(entry));
}

void ShowFormatMissing(const std::string& name) {
  core::ShowWarning(core::LanguageText(kMsgFormatMissing, -39) + " " + name);
}

void ResetFormatEntries() {
  Entries.fill(nullptr);
  PlotterDialectOutput = nullptr;
}

}  // namespace exchange
