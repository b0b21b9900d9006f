// Arbitrary bytes as the note of a tool library (bytes 0..203) and of a
// document (bytes 175..378): a short file, length bytes above 50 or any
// bytes in the text must give a note or none, never a read past the data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_files.hpp"
#include "ui/file_notes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("note_fuzz");
  for (const char* name : {"n.wzb", "n.sld"}) {
    const std::string path = folder + name;
    fuzz_files::WriteFile(path, data, size);
    const std::string note = ui::ReadFileNote(path, std::string(name).substr(1));
    if (note.size() > 4 * 50 + 6) std::abort();
  }
  if (size >= 204) {
    const std::string text = ui::NoteTextOfBytes(data);
    uint8_t stored[204];
    // Line breaks inside a line's bytes make more lines: storing keeps four.
    ui::StoreNoteBytes(text, stored);
    if (ui::SplitNoteLines(ui::NoteTextOfBytes(stored)).size() != 4) std::abort();
  }
  return 0;
}
