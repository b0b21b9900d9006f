#pragma once
// How long work ends for its user: the progress bar leaves the screen and the
// message line says what the work wrote where, that it was cancelled, that
// it wrote nothing, or that it is done. The work itself only notes what happened; the loops that wait
// for the user's next choice (the main screen, the menus) report it before
// they show themselves, so no long step has to end the report itself.
#include <string>
#include <string_view>

namespace ui {

// The user confirmed an Esc: the running work stops.
void NoteWorkCancelled();
// The work wrote a file for its user (an NC program, an export).
void NoteFileWritten(std::string_view path);
// The user kept the file the work would have replaced ("No" to the
// question): nothing was written, and the message line says so instead of
// "Done.".
void NoteNothingWritten();
// The user cancelled the choice of the file the work was to write: the
// message line says that nothing was written for want of a file.
void NoteNoFileChosen();
// The work failed and has said why: the message line stays empty, whatever
// error code it left.
void NoteWorkFailed();

// The message of what was noted: empty when nothing was and no bar stands,
// or when the work failed (IoErrorCode set, NoteWorkFailed, or an error box
// shown since the last report: after an error box the line never says
// "Done."). The path is shortened at its front to fit `width` characters.
std::string WorkEndMessage(size_t width);
// Clears a standing progress bar and writes the message on the message
// line; nothing when no work ended since the last report.
void ReportWorkEnd();

void ResetWorkReportState();

}  // namespace ui
