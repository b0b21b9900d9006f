#pragma once
// The language and the menu variant are files: "TRUV.TXT" (menus),
// "TRUV.TX0" (numbered texts) and "V4HELP.TXT" (help topics) in the program
// folder. Switching copies another set over them and reloads them while the
// program runs; the copies stay, so the next start keeps the choice.
#include <array>
#include <cstdint>
#include <string>

namespace core {

// One language of the language menu, in its order.
struct TLanguageCode {
  const char* code;        // "DE", "D1", "EN", ...
  int16_t textNumber;      // entry text; 0: `label` is the text
  const char* label;       // a fixed entry text, or the suffix after the numbered text
  const char* pictureKey;
  int16_t languageNumber;  // LanguageIndex after the switch
};
inline constexpr int kLanguageCodeCount = 13;
extern const std::array<TLanguageCode, kLanguageCodeCount> LanguageCodes;

// One menu variant of the variant menu, in its order.
struct TMenuVariant {
  const char* dashCode;        // "-S": copied first when present; "" none
  const char* underscoreCode;  // "_S"; for the base variant "DE"
  bool dashMakesItAvailable;   // false: "-" is used only when the "_" file is there
  int16_t textNumber;
  const char* pictureKey;
  int16_t jobType;
};
inline constexpr int kMenuVariantCount = 8;
extern const std::array<TMenuVariant, kMenuVariantCount> MenuVariants;

// The prefix of the edition's menu files ("TRUVM" for this product); empty
// for an edition without menu files of its own.
std::string EditionMenuPrefix();

// A language or variant file counts as present when it holds more than 10
// bytes (a smaller one is a placeholder).
bool LanguageFilePresent(const std::string& name);
// True when the language's menu file (with a prefix), numbered texts or
// help texts are present.
bool LanguageAvailable(const std::string& code);
// The code of the variant's file that a switch copies ("-S" when present,
// else "_S"), or "" when the variant is not offered.
std::string MenuVariantCode(const TMenuVariant& variant);

// Copies the language's present files over the three text files, reopens
// the numbered texts, then redraws the whole screen with the menus read anew.
void SwitchLanguage(const std::string& code);
// The copying part alone, for the first start before any text is read.
void CopyLanguageFiles(const std::string& code);
// Copies the prefix + code + ".TXT" menu file over "TRUV.TXT" and rebuilds the menus.
void SwitchMenuVariant(const std::string& code);
// What choosing a language in the language menu does: its files over the
// text files ("00" lays its own over the German set), job type 0, its
// language number.
void ChooseLanguage(const TLanguageCode& language);
// What choosing a variant does: its menu file over "TRUV.TXT", its job type.
void ChooseMenuVariant(const TMenuVariant& variant);
// Settings block 3 bytes 108-109, and the window title anew.
void SetJobType(int16_t jobType);
// Settings block 0 bytes 150-151 and LanguageIndex.
void SetLanguageIndex(int16_t n);

// A text file copied whole over another: the target is replaced only by a
// complete copy of the source's size; a failure keeps the target as it was
// and warns with the target's name. True when copied.
bool CopyTextFileWhole(const std::string& from, const std::string& to);

// The language of a first start (no settings file yet): a locale whose
// language is German (LC_ALL, LC_MESSAGES or LANG, the first one set)
// keeps the German files; any other, or none, switches to English.
bool LocaleIsGerman();
void ChooseFirstStartLanguage();

}  // namespace core
