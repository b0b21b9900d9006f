#include "ui/help_topics.hpp"

namespace ui {

// The help window and the topic file come with the help pages; until then
// help mode has nothing to show.
void ShowCommandHelp() {}
void ShowHelpTip(int) {}

}  // namespace ui
