#pragma once
// A modal frame with up to six page tabs across its top. A dialog opens it,
// asks which page the user picks, draws that page itself, and closes it at
// the end. Only one panel is open at a time.
#include <array>
#include <cstdint>
#include <string>

#include "ui/buttons.hpp"

namespace ui {

inline constexpr int kTabPanelTabs = 6;
inline constexpr uint8_t kTabPanelCancelled = 255;

struct TTabPanelState {
  std::string title;                              // up to 40 characters
  std::array<std::string, kTabPanelTabs> labels;  // up to 10 characters; empty: no tab
  uint8_t selected = 0;                           // 0-based; 255 cancelled
};

// Lays the panel out, opens it as a repaint window and draws it with the
// first tab selected.
void OpenTabPanel(TTabPanelState& state);
// Waits until a tab is clicked (its index in state.selected) or the panel is
// cancelled (its cancel button, the right button, Esc or F1: 255).
void SelectTabPanelPage(TTabPanelState& state);
void CloseTabPanel();  // restores the screen below

bool TabPanelOpen();
// The open panel's frame, cancel button and tabs (zero while closed).
TButtonRect TabPanelRect();
TButtonRect TabPanelCancelButton();
TButtonRect TabRect(int tab);

void ResetTabPanelState();

}  // namespace ui
