/*
 * Tests reading and storing file notes, the note edit form, and caret editing over multi-byte
 * escapes. A note is a 204-byte block of four 51-byte slots, each a length byte followed by up to
 * 50 characters. NoteBytes builds such blocks, and the read test writes them into files of three
 * extensions. The form tests feed scripts of clicks, answers and keys through the fixture's Start.
 */
#include "ui/file_notes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/script.hpp"
#include "ui/edit_fixture.hpp"

namespace {

std::string NoteBytes(std::initializer_list<std::string> lines) {
  // Slot i has its length byte at 51 * i and its text from 51 * i + 1, and unused slots stay zero.
  // Callers pass at most four lines. The length byte keeps the full size even when the copy stops
  // at 50.
  std::string b(204, '\0');
  int i = 0;
  for (const std::string& l : lines) {
    b[size_t(i * 51)] = char(l.size());
    std::memcpy(&b[size_t(i * 51 + 1)], l.data(), std::min<size_t>(l.size(), 50));
    ++i;
  }
  return b;
}

// Every answer step of the script was taken: each question was asked once.
bool AnswersTaken() { return platform::Host().Script()->Exhausted(); }

using FileNotes = edit_test::EditFixture;

TEST_F(FileNotes, ReadsNotesOfTheThreeKinds) {
  const std::string note = NoteBytes({"eins", "zwei", "", "vier"});
  std::string badSecond = note;
  // A length of 51 in the second slot is over the 50-character limit, so the whole note reads as
  // empty rather than just that line.
  badSecond[51] = char(51);
  struct Case {
    const char* name;
    std::string bytes;
    const char* ext;
    const char* expected;
  };
  // The .sld note follows 175 leading bytes, making a full file 379 bytes; one byte short gives
  // nothing. An .akv note may be followed by other bytes. The empty third slot reads as an empty
  // line between CRLFs.
  const Case cases[] = {
      {"t.wzb", note, ".wzb", "eins\r\nzwei\r\n\r\nvier"},
      {"t.akv", note + "rest", ".akv", "eins\r\nzwei\r\n\r\nvier"},
      {"d.sld", std::string(175, 'h') + note, ".sld", "eins\r\nzwei\r\n\r\nvier"},
      {"s.sld", std::string(175, 'h') + note.substr(0, 203), ".sld", ""},  // 378 bytes
      {"b.wzb", badSecond, ".wzb", ""},
      {"t.txt", note, ".txt", ""},
      {"missing.wzb", "", ".wzb", ""},
  };
  for (const Case& c : cases) {
    // No file is written for the missing case, so the reader must give an empty note for a file it
    // cannot open.
    if (std::string(c.name) != "missing.wzb") std::ofstream(folder + c.name, std::ios::binary) << c.bytes;
    EXPECT_EQ(ui::ReadFileNote(folder + c.name, c.ext), c.expected) << c.name;
  }
}

TEST_F(FileNotes, StoresFourLinesCutTo50) {
  uint8_t note[204];
  // The 0xEE fill shows which bytes StoreNoteBytes writes and which it clears.
  std::memset(note, 0xEE, sizeof note);
  // Both "\n" and "\r\n" split lines. The 60-character line is cut to 50, and the fifth line "e"
  // is dropped.
  ui::StoreNoteBytes("a\r\n" + std::string(60, 'b') + "\nc\r\nd\r\ne", note);
  EXPECT_EQ(ui::NoteTextOfBytes(note), "a\r\n" + std::string(50, 'b') + "\r\nc\r\nd");
  // Slot 1 spans bytes 51..101, so its fiftieth character sits at 101; the unary plus prints the
  // byte as a number.
  EXPECT_EQ(+note[51 + 50], 'b');
  EXPECT_EQ(+note[102 + 2], 0);  // cleared after the text
}

TEST_F(FileNotes, FormAsksBeforeCuttingAndStaysOpenOnNo) {
  ui::TButtonRect ok, cancel;
  ui::NoteFormButtonRects(ok, cancel);
  const std::string click =
      "click " + std::to_string((ok.left + ok.right) / 2) + " " + std::to_string((ok.top + ok.bottom) / 2) + "\n";
  // Clicking OK on five lines asks once. "no" keeps the form open, the second click asks again,
  // and "yes" accepts the cut to four lines.
  Start("wait 100\n" + click + "answer no\n" + click + "answer yes\n");
  std::string text = "1\r\n2\r\n3\r\n4\r\n5";
  EXPECT_TRUE(ui::EditFileNote(text, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(text, "1\r\n2\r\n3\r\n4");
  EXPECT_TRUE(AnswersTaken());

  // Empty lines at the end are no overflow; Cancel keeps the text.
  Start("wait 100\n" + click);
  // Seven lines of which the last six are empty. Only the empty ones beyond four are dropped, and
  // no question is asked, since the script holds no answer.
  text = "x\r\n\r\n\r\n\r\n\r\n\r\n";
  EXPECT_TRUE(ui::EditFileNote(text, "OK", "Abbrechen", nullptr, nullptr, nullptr));
  EXPECT_EQ(text, "x\r\n\r\n\r\n");
  EXPECT_TRUE(AnswersTaken());
  Start("wait 100\ntext abc\nkey Esc\n");
  // Typing and then Esc makes the form return false and leaves the text as it was.
  EXPECT_FALSE(ui::EditFileNote(text, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(text, "x\r\n\r\n\r\n");
}

// A file name's character beyond the code page is an escape of several bytes
// (platform/codepage.hpp): the caret keys step over it, Backspace and Del
// take it whole, so what is left is always whole characters.
TEST(EditTextKey, AnEscapeIsOneCharacter) {
  const std::string z = "zdj\x8D" "0119cie";  // "zdjęcie": the escape is bytes 3..7
  // Extended key code plus scan codes for Left, Right and Del; key 8 in the cases is Backspace.
  constexpr int kLeft = ui::kExtendedKey + 75, kRight = ui::kExtendedKey + 77, kDel = ui::kExtendedKey + 83;
  struct Case {
    std::string text;
    int caret, key;
    std::string after;
    int caretAfter;
  };
  // As the caret moves show, \x8D takes the four bytes after it, \x8F six and \x90 two. For
  // example, with the caret at 9 just after 'c', Backspace removes only 'c' and leaves the caret
  // at 8. A key with nothing to act on still returns true and changes nothing.
  const Case cases[] = {
      {z, 8, 8, "zdjcie", 3},
      {z, 3, kDel, "zdjcie", 3},
      {z, 8, kLeft, z, 3},
      {z, 3, kRight, z, 8},
      {z, 9, 8, "zdj\x8D" "0119ie", 8},
      {z, 3, 8, "zd\x8D" "0119cie", 2},
      {z, 8, 'e', "zdj\x8D" "0119ecie", 9},
      {"\x8D" "0424\x8D" "043E", 10, 8, "\x8D" "0424", 5},
      {"\x8F" "01F339", 7, 8, "", 0},
      {"a\x90" "FF", 4, kLeft, "a\x90" "FF", 1},
      {"a\x90" "FF", 1, kDel, "a", 1},
      {"a\x8D" "x", 2, 8, "ax", 1},  // no escape: a byte of its own
      {"ab", 0, 8, "ab", 0},
      {"ab", 2, kDel, "ab", 2},
  };
  for (const Case& k : cases) {
    std::string text = k.text;
    int caret = k.caret;
    EXPECT_TRUE(ui::EditTextKey(text, caret, k.key, 255)) << k.text << " " << k.caret << " " << k.key;
    EXPECT_EQ(text, k.after) << k.text << " " << k.caret << " " << k.key;
    EXPECT_EQ(caret, k.caretAfter) << k.text << " " << k.caret << " " << k.key;
  }
}

}  // namespace
