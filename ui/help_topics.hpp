#pragma once
// Help topics by command number, shown in the help window or as a tip.
namespace ui {

void ShowCommandHelp();
void ShowHelpTip(int commandCode);

}  // namespace ui
