#pragma once
// Sign documents (".SLD"): the whole drawing in one file. Behind the
// 379-byte head (a TTextLinesHead whose offsets name the sections) come the
// text lines (160 parameter bytes each), the layer data (13-byte path
// records, a pen record 128 opening each layer), settings block 1 (the
// auxiliary lines), the tool entries of the layers (140 bytes each), the
// frame "RAHMEN.TMP" and the property texts of the contours.
//
// A document is outside input: it is read whole and checked (head, section
// offsets, line count) before anything of the current drawing changes, and a
// document is written whole to a temporary name and renamed, so a failed
// write leaves the old file as it was. The recent list (settings block 64)
// keeps the ten names opened or saved last.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/path_records.hpp"
#include "core/text_lines_head.hpp"
#include "core/work_file_names.hpp"

namespace drawing {

inline constexpr uint8_t kDocumentVersion = 9;
inline constexpr int kRecentDocumentsBlock = 64;
inline constexpr int kRecentDocuments = 10;
inline constexpr int kDocumentFolderBlock = 9;
inline constexpr int kExportFolderBlock = 11;
inline constexpr int kDocumentNameBlock = 26;
inline constexpr const char* kFrameFileName = core::kFrameWorkFile;
inline constexpr int32_t kAuxLinesBytes = 443;
inline constexpr int32_t kDocumentToolBytes = 140;
inline constexpr int kMaxFontSubstitutions = 100;
// Shown when a document fails the checks (nothing was changed) and when
// its text lines were cut to what fits.
inline constexpr int16_t kDocumentDamagedMessage = 5132;
inline constexpr int16_t kTextLinesCutMessage = 5133;
inline constexpr int16_t kDeleteToolPathsQuestion = 5131;
inline constexpr int16_t kDiscardWorkQuestion = 6207;  // the relief, drawing and texts go: go on?
inline constexpr int64_t kReliefHeaderBytes = 128;

// Load modes: bit 0 set merges the document into the drawing.
enum : uint8_t { kLoadNew = 0, kLoadImport = 1 };
// Write modes: 1 a path file as the layer data; 2 also auxiliary lines,
// tools, frame and properties; 255 the whole drawing.
enum : int16_t { kWritePathFile = 1, kWritePathFileAll = 2, kWriteEverything = 255 };

// What the object files and the property texts give the documents. Empty
// slots: no property texts are written or read, and object files are not
// opened.
struct TDocumentPeers {
  void (*BeginPropertyCollection)() = nullptr;
  void (*EndPropertyCollection)() = nullptr;
  void (*CollectPropertyNumber)(float z) = nullptr;
  std::string (*PropertySectionText)() = nullptr;
  // Bytes first..last (inclusive) of the document file.
  bool (*ReadPropertySection)(const std::string& document, int64_t first, int64_t last, bool import) = nullptr;
  void (*MapImportedPropertyNumber)(core::TPathRecord& record) = nullptr;
  // The LG1 reader: mode 4 merges the file into the drawing, 5 opens it as
  // a new drawing. false when nothing was read (the file refused).
  bool (*ReadObjectFile)(const std::string& fileName, uint8_t mode) = nullptr;
};
inline TDocumentPeers DocumentPeers{};

// The questions of a load, replaceable where no one can answer them (empty:
// the font picker and question 29).
struct TDocumentDialogs {
  void (*PickFont)(std::string& fileName, const std::string& sampleText) = nullptr;
  bool (*AskStop)() = nullptr;
};
extern TDocumentDialogs DocumentDialogs;

// The sections of a document as its version reads them, checked against
// the file's length: every offset the version uses lies in 379..length and
// none lies before the one in front of it.
struct TDocumentLayout {
  int64_t length = 0;
  int64_t lines = 0, layers = 0, auxLines = 0, tools = 0, frame = 0, properties = 0, propertiesEnd = 0;
  int32_t lineCount = 0;  // lines that lie whole before the layer data
  uint8_t version = 0;
  bool oldVersionWarning = false;  // versions 11..20
};
// false when the document must be refused.
bool CheckDocumentLayout(std::string_view bytes, TDocumentLayout& layout);

// The document of a path file (modes 1, 2) or of the whole drawing (255).
// false after a failed write (error text 8; the old target stays).
bool WriteSldDocument(const std::string& vectorFile, const std::string& target, int16_t mode);
// Reads a document; false when it was refused, could not be read, or the
// user stopped it in the font question.
bool LoadSldDocument(const std::string& name, uint8_t mode);

// Saves the drawing: mode 0 under the current name, 1 under a new one.
// false when there is nothing to save or no name was chosen.
bool SaveDocument(uint8_t mode);
// The open dialog; bit 0 of mode merges the chosen file into the drawing.
void OpenOrImportDocument(uint16_t mode);
// A path file as a document (mode 1: drawing only, 2: with auxiliary
// lines, tools, frame and properties).
void ExportSldDocument(const std::string& vectorFile, int16_t mode);
// Opens a document or object file as the new drawing (".SLD": a document,
// any other extension: the LG1 reader).
bool LoadDocumentFile(const std::string& name, uint8_t mode);

// The recent list: ".SLD", ".LG1" and ".V2R" names only, with mustExist
// only existing files; the name becomes entry 0, listed once.
void AddRecentDocument(const std::string& name, bool mustExist);
std::string RecentDocument(int index);  // "" past the end of the list

// A font of a text line: accepted when it is in the catalogue and the file
// holds a font header; else a substitution chosen earlier or by the user
// (PickFont). false when the user stopped the load (question 29).
bool ResolveDocumentFont(core::ShortString<12>& font, const std::string& lineText);

void ResetSldDocumentsState();

}  // namespace drawing
