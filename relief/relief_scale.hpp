#pragma once
// The size of the relief work file: its steps and height scale set by
// percent ('S') or to a size in millimetres ('M'), each axis alone or in
// proportion. Only the head changes, except for a float relief, whose
// heights are rescaled through a new file.
#include <cstdint>
#include <string>

#include "core/relief_header.hpp"

namespace relief {

inline constexpr char kScalePercent = 'S';
inline constexpr char kScaleMillimetres = 'M';
// The exit codes of the size dialog.
inline constexpr uint8_t kScaleDialogOk = 8, kScaleDialogCancel = 3;

// The size dialog, then (unless cancelled) the head of the work file
// scaled and the view redrawn on the work area. undoPoint: the relief's
// undo point is taken once the dialog is confirmed (the menu's entries).
void ScaleReliefCommand(char mode, bool option, bool undoPoint = false);
// The same without the redraw (for a caller that redraws next anyway);
// true when the head was scaled.
bool ScaleReliefUndrawn(char mode, bool option);
// The size dialog of a picture just imported: it proposes the width the
// last import was given (height and depth in proportion; the picture's own
// sizes the first time) and keeps the width confirmed for the next one, in
// the settings. True when the head was scaled.
bool ScaleImportedRelief(bool option);
// Without the option the relief info panel stands beside the dialog. 'M'
// starts with the present sizes, 'S' with 100 %. Exit code 8 OK, 3 cancelled.
void RunReliefScaleDialog(char mode, bool option, float& x, float& y, float& z, uint8_t& exitCode);
// Where the size dialog lies on the current screen (centred): its window
// in pixels, corners included; OK and cancel stand at its top right.
struct TScaleDialogPlace {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};
TScaleDialogPlace ScaleDialogPlace();
// Reads the work file's head, scales it, writes it back; false when refused.
bool ScaleReliefWorkHeader(char mode, float x, float y, float z);
// 'M': StepX = x / (Columns - 1), StepY = y / (Rows - 1), int16: ZScale =
// z / (RawMax - RawMin) (z itself below a range of 2); 'S': steps and
// ZScale times x, y, z percent. A float relief (of fileName) instead has its
// heights multiplied through a new file. factor: new ZScale / old (float:
// the height factor). 'M' on a relief of one row or one column is refused
// with a message (false, header unchanged); so is a float relief whose
// heights could not be rewritten.
bool ScaleReliefHeader(core::TReliefHeader& header, const std::string& fileName, char mode, float& factor, float z,
                       float y, float x);
// The float relief's cells (holes kept) and ZMin/ZMax times factor, written
// with the head's other fields; false (file unchanged) when that failed.
bool ScaleFloatReliefHeights(const std::string& fileName, core::TReliefHeader& header, float factor);

}  // namespace relief
