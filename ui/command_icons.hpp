#pragma once
// The command icon table: which small picture stands beside each command in
// the menus, and the per-command flag carried in the sign of the stored code
// (a negative code marks a command that needs a selection). A keyword with a
// leading "_" names one of the program's own bitmaps, any other keyword a
// bitmap of the resource library.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ui {

// 677 fixed commands, three added exports and eight view commands
inline constexpr int kCommandIconCount = 688;

struct TCommandIcon {
  int16_t code = 0;     // negated when the command is flagged
  std::string keyword;  // up to 16 characters; empty: no icon
};
using TCommandIconArray = std::array<TCommandIcon, kCommandIconCount>;

// Allocated together with the menu table (EnsureMenuTables); nullptr before.
extern std::unique_ptr<TCommandIconArray> CommandIconTable;

// Fills the whole array with the fixed entries, in their order.
void BuildCommandIconTable(TCommandIconArray& table);
// The first entry whose |stored code| equals code gives the keyword; a
// flagged entry negates code. No match: empty keyword, code unchanged.
void CommandIconName(const TCommandIconArray& table, int16_t& code, std::string& keyword);
// The same on CommandIconTable; an empty keyword while it does not exist.
void CommandIconName(int16_t& code, std::string& keyword);

}  // namespace ui
