/*
 * Runs input forms on a headless screen with scripted keys, text and clicks and checks the values
 * and the outcome they leave. SetUp writes and opens a language file in the work folder, because
 * yes/no fields take their answers from texts 100 and 101. Fields builds a form of numbered
 * fields, and RunInputForm reports its outcome in the last record (Result): by these tests its
 * decimals hold the exit code, its minimum the field current at the end, counted from 1, and its
 * width whether any value changed. Each field's own decimals end as 0 unless the form ends in it
 * with an exit above 8.
 */
#include "ui/input_forms.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/own_windows.hpp"
#include "ui/picture_archive.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;

class InputForms : public test_support::WorkFolderTest {
 protected:
  InputForms() : WorkFolderTest("forms") {}


  // A work folder with a language file whose texts 100 and 101 are the
  // yes/no answers of the yes/no fields.
  void SetUp() override {
    core::WorkFolder = folder;
    core::ResetCheckedFilesState();
    core::ResetLanguageTextsState();
    std::string file;
    for (int n = 0; n < 102; ++n) {
      // Every line is padded to 40 characters before CR LF, so all 102 records have one length.
      std::string line = n == 100 ? "Ja" : n == 101 ? "Nein" : "Text " + std::to_string(n);
      line.resize(40, ' ');
      file += line + "\r\n";
    }
    std::ofstream(folder + "TRUV.TX0", std::ios::binary) << file;
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
  }

  void TearDown() override {
    core::ResetMainWindowState();
    ui::ResetOwnWindowsState();
    ui::ResetInputFormsState();
    core::ResetLanguageTextsState();
    core::ResetCheckedFilesState();
    core::ResetParamStoreState();
    core::WorkFolder.clear();
  }

  static void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    core::ViewWindow = {1, 0, 56, core::ScreenMaxX, core::ScreenMaxY};
  }

  // `types` gives one field per letter: values 1, 2, 3 ...; limits -100..100.
  static ui::TFormFields Fields(const std::string& types) {
    ui::TFormFields fields;
    for (size_t k = 0; k < types.size(); ++k) {
      ui::TFormField& f = fields[k];
      f.label = "Feld " + std::to_string(k + 1);
      f.type = types[k];
      f.value = float(k + 1);
      f.maximum = 100.0f;
      f.minimum = -100.0f;
      f.width = 8;
      f.decimals = 2;
      // Yes/no fields ('B', 'D') start at 0, the "no" answer; the tests read 1 as yes.
      if (f.type == 'B' || f.type == 'D') f.value = 0.0f;
    }
    return fields;
  }

  // The outcome record is the last of the kFormRecords records, so a form uses at most the ones
  // before it.
  static ui::TFormField& Result(ui::TFormFields& fields) { return fields[ui::kFormRecords - 1]; }
};

TEST_F(InputForms, FieldCountZeroLeavesResultAlone) {
  Start("wait 1\n");
  ui::TFormFields fields = Fields("SS");
  Result(fields).decimals = 77;
  Result(fields).minimum = -5.0f;
  // A count of 0 edits nothing, so the outcome record keeps its 77 and -5 untouched.
  ui::RunInputForm("Leer", fields, 0);
  EXPECT_EQ(Result(fields).decimals, 77);
  EXPECT_EQ(Result(fields).minimum, -5.0f);
}

TEST_F(InputForms, ScriptsEndFormsWithTheirResults) {
  struct Case {
    const char* name;
    const char* types;
    uint8_t count;
    const char* script;
    std::vector<float> values;
    uint8_t exitCode;
    float current;
    uint8_t changed;
  };
  // Columns: field types, count, script, values expected afterwards, exit code, field current at
  // the end, changed flag. Bit 7 of the count (2 + 128) makes a click outside the form end it;
  // without it the click moves to the next field. Esc anywhere restores every value and clears the
  // changed flag, and a 'D' field answered yes ends the form at once.
  const Case cases[] = {
      {"Enter on the last field", "SS", 2, "text 5\nkey Enter\ntext 7\nkey Enter\n", {5, 7}, 2, 3, 1},
      {"unreadable text edited again", "S", 1, "text 5/0\nkey Enter\ntext 6\nkey Enter\n", {6}, 2, 2, 1},
      {"unreadable text edited again after Esc", "S", 1, "text 5/0\nkey Esc\ntext 6\nkey Enter\n", {6}, 2, 2, 1},
      {"out of range edited again", "S", 1, "text 500\nkey Enter\ntext 8\nkey Enter\n", {8}, 2, 2, 1},
      {"out of range then Esc restores", "SS", 2, "text 500\nkey Esc\n", {1, 2}, 3, 1, 0},
      {"Esc in field 3 restores all", "SSS", 3, "text 11\nkey Enter\ntext 12\nkey Enter\nkey Esc\n", {1, 2, 3}, 3, 3,
       0},
      {"Up and Down move", "SS", 2, "key Down\ntext 9\nkey Up\ntext 4\nkey Enter\nkey Enter\n", {4, 9}, 2, 3, 1},
      {"F1 ends with 8", "SS", 2, "text 3\nkey F1\n", {3, 2}, 8, 1, 1},
      {"click outside with bit 7 ends", "SS", 2 + 128, "click 5 470\n", {1, 2}, 2, 1, 0},
      {"click outside without bit 7 moves on", "SS", 2, "click 5 470\ntext 6\nkey Enter\n", {1, 6}, 2, 3, 1},
      {"Tab in yes/no acts as Down", "BS", 2, "text j\nkey Tab\ntext 5\nkey Enter\n", {1, 5}, 2, 3, 1},
      {"Tab in the last yes/no field stays", "SB", 2, "key Enter\nkey Tab\ntext j\nkey Enter\n", {1, 1}, 2, 3, 1},
      {"N sets no and Enter moves on", "BS", 2, "text j\ntext n\nkey Enter\nkey Enter\n", {0, 2}, 2, 3, 0},
      {"D answered yes ends", "DS", 2, "text j\nkey Enter\n", {1, 2}, 2, 1, 1},
      {"late J and N set the field, never click", "BS", 2,
       "wait 100\ntext j\nwait 100\ntext n\nwait 100\ntext y\nwait 100\nkey Enter\nkey Enter\n", {1, 2}, 2, 3, 1},
      {"D answered no moves on", "DS", 2, "key Enter\nkey Enter\n", {0, 2}, 2, 3, 0},
  };
  for (const Case& c : cases) {
    Start(c.script);
    ui::TFormFields fields = Fields(c.types);
    ui::RunInputForm("Formular", fields, c.count);
    // Only the fields the case lists are compared; later records are never touched by these
    // scripts.
    for (size_t k = 0; k < c.values.size(); ++k) EXPECT_FLOAT_EQ(fields[k].value, c.values[k]) << c.name << " " << k;
    EXPECT_EQ(Result(fields).decimals, c.exitCode) << c.name;
    EXPECT_EQ(Result(fields).minimum, c.current) << c.name;
    EXPECT_EQ(Result(fields).width, c.changed) << c.name;
    for (size_t k = 0; k < c.values.size(); ++k)
      EXPECT_EQ(fields[k].decimals, 0) << c.name << " decimals of " << k;
  }
}

// Showing a number never changes it: a pass through untouched fields gives
// every value back exactly and nothing changed, whatever the width and the
// decimals cut from the text shown. An edited field starts from the whole text.
TEST_F(InputForms, UntouchedNumberFieldsKeepTheirValuesExactly) {
  // Values with more digits than any width shows: widths 6 to 10 and 0 to 4 decimals are tried,
  // Enter passes each field without typing, and EXPECT_EQ demands the exact float back, not just a
  // close one.
  const float values[] = {-1234.567f, 12345.678f, 99999.999f, -0.0625f, 3.14159f, -98765.4f};
  constexpr size_t kCount = std::size(values);
  for (uint8_t width = 6; width <= 10; ++width)
    for (uint8_t decimals = 0; decimals <= 4; ++decimals) {
      std::string script;
      for (size_t k = 0; k < kCount; ++k) script += "key Enter\n";
      Start(script);
      ui::TFormFields fields = Fields(std::string(kCount, 'S'));
      for (size_t k = 0; k < kCount; ++k) {
        fields[k].value = values[k];
        fields[k].width = width;
        fields[k].decimals = decimals;
        fields[k].minimum = -1e6f;
        fields[k].maximum = 1e6f;
      }
      ui::RunInputForm("Zahlen", fields, uint8_t(kCount));
      const std::string at = std::to_string(width) + "/" + std::to_string(decimals);
      for (size_t k = 0; k < kCount; ++k) EXPECT_EQ(fields[k].value, values[k]) << at << " " << k;
      EXPECT_EQ(Result(fields).width, 0) << at;
      // After Enter in the last of six fields the current field is 7, one past the end.
      EXPECT_EQ(Result(fields).minimum, float(kCount + 1)) << at;
    }
  // Each tuple is value, decimals, value expected after Backspace and Enter; e.g. Backspace takes
  // the final 7 off "-1234.567", leaving -1234.56, and the changed flag is set.
  const std::tuple<float, uint8_t, float> edited[] = {
      {-1234.567f, 3, -1234.56f}, {9999.999f, 3, 9999.99f}, {12345.678f, 2, 12345.6f}};
  for (auto [value, decimals, after] : edited) {
    Start("key Backspace\nkey Enter\n");
    ui::TFormFields fields = Fields("S");
    fields[0].value = value;
    fields[0].decimals = decimals;
    fields[0].minimum = -1e6f;
    fields[0].maximum = 1e6f;
    ui::RunInputForm("Zahl", fields, 1);
    EXPECT_FLOAT_EQ(fields[0].value, after) << value;
    EXPECT_EQ(Result(fields).width, 1) << value;
  }
}

TEST_F(InputForms, TextFieldsKeepTheirTextOnlyWithoutEsc) {
  Start("text Neu\nkey Enter\n");
  ui::TFormFields fields = Fields("T");
  fields[0].valueText = "Alt";
  ui::RunInputForm("Text", fields, 1);
  // Typed text is appended to the field's text, so "Alt" becomes "AltNeu"; after Esc the text is
  // "Alt" again and the exit code is 3.
  EXPECT_EQ(fields[0].valueText, "AltNeu");
  EXPECT_EQ(Result(fields).decimals, 2);

  Start("text Neu\nkey Esc\n");
  fields = Fields("T");
  fields[0].valueText = "Alt";
  ui::RunInputForm("Text", fields, 1);
  EXPECT_EQ(fields[0].valueText, "Alt");
  EXPECT_EQ(Result(fields).decimals, 3);
}

TEST_F(InputForms, ExitAboveEightIsKeptInTheCurrentField) {
  Start("key Down\nkey F2\n");
  ui::TFormFields fields = Fields("SS");
  ui::RunInputForm("F2", fields, 2);
  // F2 ends with 9 in the second field, after Down; that code stays in the field's decimals while
  // the first field's are 0.
  EXPECT_EQ(Result(fields).decimals, 9);
  EXPECT_EQ(Result(fields).minimum, 2.0f);
  EXPECT_EQ(fields[0].decimals, 0);
  EXPECT_EQ(fields[1].decimals, 9);
}

TEST_F(InputForms, FourValueFormCopiesAllFourBack) {
  Start("text 9\nkey Enter\ntext 8\nkey Enter\n");
  float a = 1, b = 2, c = 3, d = 4;
  uint8_t exitCode = 0;
  // Only two of the four values are edited (count 2); c and d come back unchanged.
  ui::RunFourValueForm("Vier", "A", a, "B", b, "C", c, "D", d, 2, exitCode);
  EXPECT_EQ(exitCode, 2);
  EXPECT_FLOAT_EQ(a, 9);
  EXPECT_FLOAT_EQ(b, 8);
  EXPECT_FLOAT_EQ(c, 3);
  EXPECT_FLOAT_EQ(d, 4);
}

TEST_F(InputForms, OkAndCancelPicturesEndTheForm) {
  // Two fields: label width 15, value width 8, so 26 cells = 208 pixels,
  // centred at x 208; rows 5 x 16 - 8 = 72 pixels from y 192.
  struct Case {
    const char* script;
    uint8_t exitCode;
    float value;
  };
  // The click at 381 hits the OK picture: exit 8 and the typed 5 is kept. The click at 403 hits
  // cancel: exit 3 and the first field is back at 1.
  const Case cases[] = {{"text 5\nwait 100\nclick 381 207\n", 8, 5}, {"text 5\nwait 100\nclick 403 207\n", 3, 1}};
  for (const Case& c : cases) {
    Start(c.script);
    ui::TFormFields fields = Fields("SS");
    ui::RunInputForm("Knopf", fields, 2);
    EXPECT_EQ(Result(fields).decimals, c.exitCode) << c.script;
    EXPECT_FLOAT_EQ(fields[0].value, c.value) << c.script;
  }
}

TEST_F(InputForms, DrawsArchivePicturesDecodedInMemory) {
  Start("wait 1\n");
  // A 2 x 2 red GIF member, scaled into a 20 x 20 rectangle.
  platform::Image image;
  ASSERT_EQ(platform::CreateImage(image, 2, 2, 8), platform::ImageError::None);
  image.palette[0] = 0xFF0000;
  std::vector<uint8_t> gif;
  ASSERT_EQ(platform::EncodeGif(image, gif), platform::ImageError::None);
  const std::vector<uint8_t> archive = ui::EncodePictureArchive({{"ROT.GIF", gif}});
  const std::string cwd = fs::current_path().string();
  // Drawing runs with the work folder as current directory, where the archive is written; the old
  // directory is restored before any expectation can fail.
  fs::current_path(folder);
  std::ofstream(folder + ui::kFormPictureArchiveName, std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  ui::DrawPictureByName("ROT.GIF", 100, 100, 20, 20, 0);
  ui::DrawPictureByName("rot.GIF", 200, 100, 20, 20, 0);  // the member name is upper-cased
  // Both calls draw into 20 x 20 rectangles, so x 100 to 119 and 210 fall inside the first two
  // pictures and x 310 inside the third.
  ui::DrawPictureByName("ROT.gif", 300, 100, 20, 20, 0);  // not a ".GIF": a bitmap resource, none here
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
  }();
  fs::current_path(cwd);
  const platform::Surface& s = platform::Host().Screen();
  const auto pixel = [&](int x, int y) { return s.px[size_t(y) * size_t(s.width) + size_t(x)] & 0xFFFFFF; };
  EXPECT_EQ(pixel(100, 100), 0xFF0000u);
  EXPECT_EQ(pixel(119, 119), 0xFF0000u);
  EXPECT_EQ(pixel(210, 110), 0xFF0000u);
  EXPECT_NE(pixel(310, 110), 0xFF0000u);
  // The two files are the language file from SetUp and the picture archive; anything more would be
  // left over from decoding.
  EXPECT_EQ(names.size(), 2u) << "no temporary file is left in the folder";
}

// The rotary-axis diameter as the settings hold it: block 14, bytes 8-11.
void SetRotaryDiameter(float d) {
  if (!core::ParamImage) core::ParamImage = std::make_unique<core::TParamImage>();
  uint8_t block[12] = {};
  core::ReadParamBlock(14, block, int(sizeof block));
  std::memcpy(block + 8, &d, sizeof d);
  core::WriteParamBlock(14, block, int(sizeof block));
}

TEST_F(InputForms, DegreeModeTakesArcLengthsOnlyWithADiameter) {
  struct Case {
    float diameter;
    const char* script;
    float value;
  };
  // Both W90 and 90W are read as 90 degrees of arc on a diameter of 20, about 15.708, stored
  // although the field shows no decimals; with no diameter it is an error and the field is edited
  // again.
  const Case cases[] = {
      {20, "key Backspace\ntext W90\nkey Enter\n", 15.708f},
      {20, "text 90W\nkey Enter\n", 15.708f},
      {0, "key Backspace\ntext W90\nkey Enter\ntext 5\nkey Enter\n", 5},  // an error: edited again
  };
  for (const Case& c : cases) {
    SetRotaryDiameter(c.diameter);
    Start(c.script);
    ui::TFormFields fields = Fields("S");
    fields[0].value = 0;
    fields[0].decimals = 0;
    ui::RunInputForm("Winkel", fields, 1);
    EXPECT_NEAR(fields[0].value, c.value, 0.001f) << c.script;
    EXPECT_EQ(Result(fields).decimals, 2) << c.script;
  }
}

}  // namespace
