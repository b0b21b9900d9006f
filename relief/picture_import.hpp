#pragma once
// The picture import: a picture file chosen by the user becomes the relief
// work file, by its extension (".BMP", ".GIF", ".JPG", ".JPEG" through the
// grey grids, ".PCX", ".TIF", ".TIFF"); the view shows it, the size dialog
// (millimetres) follows and the work area is fitted to the relief.
//
// A failed or cancelled import leaves "RELAR0.TMR" and "RELAR0.BAK" as they
// were and says why: the file error of a missing picture, message 200 for
// an extension that is no picture, 4019 for a TIFF of a kind not read,
// 28 for a damaged one, and the messages of the conversions.
#include <string>

namespace relief {

// The command of the menu and of the photo-engraving wizard; option goes to
// the size dialog (without it the relief info panel stands beside it).
// True when a new relief was imported.
bool ImportImageAsRelief(bool option);
// The picture open dialog, starting at the name given in name (when there
// is one), else in the picture folder of the settings, which takes the
// folder of a chosen name.
bool AskPictureFileName(std::string& name);
// The import of a named picture: ImportImageAsRelief after the dialog.
bool ImportPictureFile(const std::string& name, bool option);
// The conversion into the relief work file by the extension; true when the
// work file now holds the picture.
bool PictureToReliefByExtension(const std::string& name);

// The picture folder of the settings (block 10), with a trailing "/" when
// set, and storing the folder of a chosen name there.
std::string PictureFolderSetting();
void StorePictureFolderSetting(const std::string& chosenName);

}  // namespace relief
