#pragma once
// Input forms: a captioned own window with one row per field (label left,
// value right), an optional picture above the rows and "OK"/"Abbruch"
// pictures in the header. The caller fills an array of kFormRecords
// TFormField records and reads the values back from the same array; the
// twentieth record receives the result (exit code in `decimals`, the field
// current at the end in `minimum`, 1 in `width` when anything changed).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "ui/buttons.hpp"

namespace ui {

inline constexpr int kFormRecords = 20;
inline constexpr int kFormMaxFields = 19;
inline constexpr uint8_t kFormCountMask = 0x3F;    // bits 0-5: number of fields
inline constexpr uint8_t kFormClickOutside = 0x80;  // a left click outside ends the form
inline constexpr int kFormMaxValueWidth = 16;       // characters of the widest value field

// One field of a form. Types: 'S' number, 'I' integer, 'L' layer, 'W' tool,
// 'T' text, 'B' yes/no, 'D' yes/no that ends the form on yes, 'A' choice
// list, 'F' fixed text.
struct TFormField {
  std::string label;        // up to 39 characters
  std::string valueText;    // 'T' and 'F' fields; up to 16 characters
  float value = 0.0f;       // number; 1 yes / 0 no; 1-based entry of 'A'
  float maximum = 9999.999f;
  float minimum = -9999.999f;  // record 20 on return: the current field number
  std::unique_ptr<TDropDownList> list;  // 'A': from NewDropDownList; the form frees it
  char type = 'S';
  uint8_t width = 8;        // 1..16; record 20 on return: 1 when anything changed
  uint8_t decimals = 0;     // record 20 on return: the exit code
  std::string pictureName;  // shown above the fields while the field is current
  int16_t pictureWidth = 0, pictureHeight = 0;
  uint8_t toolFlags = 0;    // cleared by every entry point
};
using TFormFields = std::array<TFormField, kFormRecords>;

// Called for exit 11 (a tool field left with F2/middle button or a click on
// the tool box): tool number and mode in, chosen tool number out. Null: the
// exit only keeps the field current. Installed by the tool library.
using TToolPickerHook = int16_t (*)(int16_t tool, int16_t mode);
extern TToolPickerHook ToolPickerHook;
// The layer chooser of 'L' fields (exit 9): preset layer in, picked layer
// out (a negative result keeps the value). Null: the value stays.
using TPickLayerHook = int16_t (*)(int16_t layer);
extern TPickLayerHook PickLayerHook;
// Draws a tool's cross-section into a box (tool number, x1, y1, x2, y2).
using TDrawToolProfileHook = void (*)(int16_t tool, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
extern TDrawToolProfileHook DrawToolProfileHook;
// The layer colours of 'L'/'W' fields: box colour and text colour.
using TLayerColorHook = uint32_t (*)(int16_t layer);
extern TLayerColorHook LayerColorHook;
extern TLayerColorHook LayerLabelColorHook;

// The exit code of the form that ended last (as record 20 gets it): for
// callers whose form runs behind a page of their own.
extern uint8_t LastFormExitCode;

// Fields of the forms that build theirs one by one: a whole number ('I'), a
// number with decimals ('S', 8 wide) and a yes/no field ('B', 5 wide).
void SetWholeField(TFormField& f, std::string label, float value, uint8_t width, float minimum, float maximum);
void SetNumberField(TFormField& f, std::string label, float value, uint8_t decimals, float minimum, float maximum);
void SetYesNoField(TFormField& f, std::string label, bool value);

// No picture, placement 5.
void RunInputForm(const std::string& title, TFormFields& fields, uint8_t count);
void RunPicturedInputForm(const std::string& title, TFormFields& fields, uint8_t count, const std::string& picture,
                          int16_t pictureWidth, int16_t pictureHeight);
// Copies the picture into every field, clears the tool flags, placement 1 -> 5.
void RunInputFormWithPicture(const std::string& title, TFormFields& fields, uint8_t count,
                             const std::string& picture, int16_t pictureWidth, int16_t pictureHeight,
                             int16_t placement);
// Four 'S' fields (width 8, 3 decimals); all four values are copied back.
void RunFourValueForm(const std::string& title, const std::string& label1, float& value1,
                      const std::string& label2, float& value2, const std::string& label3, float& value3,
                      const std::string& label4, float& value4, uint8_t count, uint8_t& exitCode);
// The engine (placement 0 centred and fixed, 1..9 a 3 x 3 grid, movable).
void InputFormDialog(const std::string& title, TFormFields& fields, uint8_t count, int16_t placement);

// Draws the named picture into the rectangle at (x, y): ".vpx"/".BMP" as an
// 8-bit bitmap file at scale 1 with the transparent index, ".GIF"/".JPG" from
// "ZqsBild.DAT" decoded in memory and scaled into the rectangle, any other
// name as a bitmap resource. The extension is compared case-sensitively.
void DrawPictureByName(const std::string& name, int16_t x, int16_t y, int16_t width, int16_t height,
                       int16_t transparent);

// The room a form gives its values, for checks of its layout: for each
// field the texts its value column can show (every entry of a choice list,
// both yes/no words, a number at its value, minimum and maximum), where they
// start and the last pixel inside the field's box; the label's end, where
// the box starts and its top row. Screen pixels of the form as it would
// open now (placement 0), with its window and its cancel button.
struct TFormValueRoom {
  std::string label;
  std::vector<std::string> texts;
  int textLeft = 0, boxLeft = 0, boxInnerRight = 0, boxTop = 0, labelRight = 0;
};
struct TFormLayoutView {
  int left = 0, top = 0, right = 0, bottom = 0;
  TButtonRect cancel{};
  std::vector<TFormValueRoom> fields;
};
TFormLayoutView FormLayoutView(TFormFields& fields, uint8_t count, const std::string& title);

void ResetInputFormsState();  // clears the hooks

}  // namespace ui
