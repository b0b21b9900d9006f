#pragma once
// The names of the files the program keeps in its work folder, with the jobs
// that own them. The names are part of the folder's layout: documents and
// backups of older versions, the start's clean-up ("VekAR?.TMP" and the other
// patterns of app_shell.cpp) and outside programs that read a work file find
// them by these names, so a name here changes only where nothing relies on it.
//
// "Kept" marks a file the next start (or a later command) reads again; the
// others are scratch: made, read and emptied or deleted within one job.
//
// Several unrelated jobs share the numbered path files "VekAR2.TMP" ..
// "VekAR4.TMP". That is safe only while the jobs run one after another: a
// job that calls another job while its own data lies in one of these files
// must not let the inner job take the same name. An inner job that may run
// inside another's use of a shared name gets a name of its own below.

namespace core {

// ---- Files of the drawing and its state --------------------------------------------------
// Kept. The text lines: head and one record per line (core/text_lines_head.hpp).
inline constexpr const char* kTextLinesWorkFile = "VS01.TMP";
// Kept. The property texts of the contours ("#" + number lines).
inline constexpr const char* kPropertiesWorkFile = "EIGENSCH.TMP";
// Kept. The frame drawn around the drawing and saved with an ".SLD" document.
inline constexpr const char* kFrameWorkFile = "RAHMEN.TMP";
// Kept. The selection while one exists; also the tool paths gathered for an
// export, the photo-engraving's tool path and the hatch pattern of a line cut.
inline constexpr const char* kSelectionWorkFile = "VekAR1.TMP";
// Kept. Elements gathered for a new selection; the overlay layer of the
// relief view and the rows of a relief measurement.
inline constexpr const char* kGatheredWorkFile = "VekArZw.TMP";
// Kept. The vector clipboard.
inline constexpr const char* kClipboardWorkFile = "VekArZwC.TMP";
// Kept. The path shown over the drawing in display mode 3.
inline constexpr const char* kHeightPathWorkFile = "VekARH0.TMP";
// Kept. The scan bitmap behind the drawing (display mode 12) and the
// relief slices traced from it.
inline constexpr const char* kScanBitmapWorkFile = "Scan0.TMP";
// Scratch of the scan bitmap's own passes, renamed over "Scan0.TMP".
inline constexpr const char* kScanScratchWorkFile = "Scan1.TMP";
// Kept. The relief undo and redo chains: prefix + 0..4 + ".TMP".
inline constexpr const char* kReliefUndoPrefix = "RelSichU";
inline constexpr const char* kReliefRedoPrefix = "RelSichR";
// Kept. The webs of the layers' contours.
inline constexpr const char* kWebsWorkFile = "RCStege.TMP";
// Kept. The data of the CAM editor.
inline constexpr const char* kCamEditorWorkFile = "CAMEdDB.TMP";
// Kept. The object data of an imported LDP drawing, until the next import.
inline constexpr const char* kLdpWorkFile = "LG_LDP.TMP";
// Kept between program runs: the probed surface and the projected path of
// the last probe engraving, read again when its menu opens.
inline constexpr const char* kProbeProjectionWorkFile = "MaschPro.TMP";

// ---- The shared numbered path files -------------------------------------------------------
// Scratch. The arc-fitted copy of the exports (DXF, EPS, NCI, ZEI, SOR, Datron,
// logs, ASCII points, plotter, laser); printing's fill groups; the contour
// hatching's outline of a level; the rounded corners of the export helper;
// the rendered arc text of the text lines (display modes 10 and 11 show it);
// an imported G-code or NCI program; the DXF import's texts; a probed relief
// scan; a line cut's sampled path; the material-removal profile.
inline constexpr const char* kPathWorkFile2 = "VekAR2.TMP";
// Scratch. The NC pre-pass's snapped copy and a quarter-turned path; a
// rendered glyph (display mode 6); the DXF import's paths; the laser's
// transformed path; a line cut's depth passes; flattened imports.
inline constexpr const char* kPathWorkFile3 = "VekAR3.TMP";
// Scratch. The snapped copy an export's arc fitting works on; contours
// marked for a rotary axis; a long contour of the filled view; the mirrored
// text of the text layout.
inline constexpr const char* kPathWorkFile4 = "VekAR4.TMP";
// Scratch. The path projected onto a probed surface; the DXF import's texts
// while its contours are joined.
inline constexpr const char* kPathWorkFile10 = "VekAR10.TMP";

// ---- Names of single jobs ------------------------------------------------------------------
// The contour joining (drawing/contour_joining.hpp) runs inside imports that
// hold their own data in the shared path files: its passes have names of
// their own.
inline constexpr const char* kJoinInputWorkFile = "VekJoin1.TMP";   // later passes' input, then the closed contours
inline constexpr const char* kJoinOutputWorkFile = "VekJoin2.TMP";  // each pass's output
inline constexpr const char* kJoinResultWorkFile = "VekJoin3.TMP";  // the whole result before it replaces the file
// Scratch. Line types of a DXF import.
inline constexpr const char* kLineTypeWorkFile = "Linetype.TMP";
// Scratch. The material-removal profile's copy.
inline constexpr const char* kProfileCopyWorkFile = "SPVERL.TMP";
// Scratch. The plotter export's path.
inline constexpr const char* kPlotPathWorkFile = "PlotPath.TMP";
// Scratch. A plot file being imported.
inline constexpr const char* kPlotImportWorkFile = "VekPlot.TMP";
// Scratch. The LDP export's path.
inline constexpr const char* kLdpExportWorkFile = "VekLdp.TMP";
// Scratch. The V2R export's pen-free copy.
inline constexpr const char* kV2rExportWorkFile = "V2RExport.TMP";
// Scratch. The LG1 object export's path.
inline constexpr const char* kLg1ExportWorkFile = "LG1Export.TMP";
// Scratch. The index of a surface projection.
inline constexpr const char* kProjectionIndexWorkFile = "VekPrIdx.TMP";
// Scratch. The stored probe projection rebuilt as a path when its menu opens.
inline constexpr const char* kRestoredProjectionWorkFile = "VekPrRes.TMP";
// Scratch. The help topic shown in the text window.
inline constexpr const char* kHelpTextWorkFile = "V4HELP.TMP";
// Kept. The text window's file of kind 8.
inline constexpr const char* kTextWindowWorkFile = "VS05.TMP";
// Kept. Emptied when the settings go back to their factory values.
inline constexpr const char* kResetListWorkFile = "VS07.TMP";

// ---- What the end of the program removes ------------------------------------------------
// Every scratch file above: no later command and no later start reads one,
// so none is left behind in the work folder. A file marked "Kept" never
// belongs here.
inline constexpr const char* kScratchWorkFiles[] = {
    kScanScratchWorkFile, kPathWorkFile2,      kPathWorkFile3,     kPathWorkFile4,
    kPathWorkFile10,      kJoinInputWorkFile,  kJoinOutputWorkFile, kJoinResultWorkFile,
    kLineTypeWorkFile,    kProfileCopyWorkFile, kPlotPathWorkFile,  kPlotImportWorkFile,
    kLdpExportWorkFile,   kV2rExportWorkFile,  kLg1ExportWorkFile, kProjectionIndexWorkFile,
    kRestoredProjectionWorkFile, kHelpTextWorkFile,
};

}  // namespace core
