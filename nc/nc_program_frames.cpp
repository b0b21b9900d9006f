// The comment header, start block and program end of the dialects, as line
// templates in the profiles. Controller 0 keeps its own writers
// (nc_dialects.cpp); every other profile runs its templates here.
//
// Two rules hold for every start block below: the first positioning of a
// program goes to the safe height before it moves in X and Y (a start
// block that would move in the plane at whatever height the machine stands
// lifts first), and a start position that is not set is never written as a
// coordinate: the first contour start takes its place.
#include "nc/nc_program_frames.hpp"

#include <initializer_list>

#include "core/input_polling.hpp"
#include "core/work_area.hpp"
#include "nc/nc_aux_lines.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_program_lines.hpp"
#include "nc/nc_tool_change.hpp"
#include "ui/info_lines.hpp"

namespace nc {

namespace {

constexpr float kNotSet = -9999.0f;
constexpr float kBlankTopFactor = 1.1f;
constexpr size_t kNameCapacity = 255;

std::string DefaultDateText() { return core::DateText(); }

}  // namespace

std::string (*NcDateText)() = DefaultDateText;

bool StartPositionSet(const TPostProcessorContext& c) {
  const float sx = c.Settings.StartX, sy = c.Settings.StartY;
  return sx > kNotSet && sy > kNotSet;
}

bool EndPositionSet(const TPostProcessorContext& c) {
  const float ex = c.Settings.EndX, ey = c.Settings.EndY;
  return ex >= 0.0f || ey >= 0.0f;
}

void TakeFirstTool(TPostProcessorContext& c) {
  c.ActiveToolNumber = c.FirstToolNumber;
  c.ActiveSpindleSpeed = c.FirstToolSpindleSpeed;
}

core::TPathRecord FirstXyPoint(const TPostProcessorContext& c) {
  core::TPathRecord p = c.FirstContourStart;
  if (StartPositionSet(c)) p.x = c.Settings.StartX, p.y = c.Settings.StartY;
  return p;
}

void HoldFirstContourStart(TPostProcessorContext& c) {
  c.LastOutputPosition.x = RoundToControllerResolution(c, c.FirstContourStart.x);
  c.LastOutputPosition.y = RoundToControllerResolution(c, c.FirstContourStart.y);
}

void RoundLastXy(TPostProcessorContext& c) {
  c.LastOutputPosition.x = RoundToControllerResolution(c, c.LastOutputPosition.x);
  c.LastOutputPosition.y = RoundToControllerResolution(c, c.LastOutputPosition.y);
}

float BlankTop(const TPostProcessorContext& c) { return kBlankTopFactor * c.FirstToolRetract + c.PathBox.max.z; }

const core::TBox2D& WorkArea() { return core::WorkAreaBox; }

std::string ShortNumberText(float x) { return ui::FloatText(0, 3, x); }

void WriteP2011Line(TPostProcessorContext& c) {
  TNcText line(":P2011=");
  if (c.RotaryOutput) {
    AppendNcNumber(c, line, c.Settings.RotaryDiameter / 2.0f);
    // The parameter turns the part: the body writes no rotary words.
    c.RotaryOutput = false;
  } else {
    line += '0';
  }
  WriteNcLine(c, line);
}

std::string ProgramNameText(const TPostProcessorContext& c, TProgramNameForm form) {
  std::string ascii;
  AppendAsciiText(ascii, c.ProgramName);
  if (ascii.size() > kNameCapacity) ascii.resize(kNameCapacity);
  std::string out;
  for (const char ch : ascii) {
    const bool word = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    switch (form) {
      case TProgramNameForm::Plain: out += ch; break;
      case TProgramNameForm::NoBlanks: out += ch == ' ' ? '_' : ch; break;
      case TProgramNameForm::Identifier:
        if (word) out += ch;
        break;
      case TProgramNameForm::NoQuotes:
        if (ch != '"') out += ch;
        break;
      case TProgramNameForm::InComment: out += ch == '(' ? '[' : ch == ')' ? ']' : ch; break;
    }
  }
  // A Siemens program needs a name: "NC" as its workpiece names get.
  if (form == TProgramNameForm::Identifier && out.empty()) out = "NC";
  return out;
}

namespace {

void WriteHeaderLine(TPostProcessorContext& c, THeaderWriter writer, const TNcText& line) {
  switch (writer) {
    case THeaderWriter::Text: WriteNcTextLine(c, line.View()); break;
    case THeaderWriter::Block: WriteNcLine(c, line); break;
    case THeaderWriter::Upper: WriteNcLineUpper(c, line.View()); break;
  }
}

const THeaderComments& Comments(const TPostProcessorContext& c) { return c.Dialect->headerComments; }

}  // namespace

void WriteHeaderTitleLine(TPostProcessorContext& c) {
  const THeaderComments& h = Comments(c);
  WriteHeaderLine(c, h.writer, CommentLine(h.opener, NcTitleText(), h.closer));
}

void WriteHeaderExportLine(TPostProcessorContext& c) {
  const THeaderComments& h = Comments(c);
  WriteHeaderLine(c, h.writer, CommentLine(h.opener, NcExportText(c), h.closer));
}

void WriteHeaderRotaryLines(TPostProcessorContext& c) {
  const THeaderComments& h = Comments(c);
  switch (h.rotary) {
    case THeaderRotary::WhenRotary: WriteRotaryDiameterLine(c, h.opener2, h.closer2); break;
    case THeaderRotary::AlwaysText:
      WriteNcTextLine(c, CommentLine(h.opener2, RotaryDiameterText(c), h.closer2).View());
      break;
    case THeaderRotary::BlockWhenRotary:
      if (c.RotaryOutput) WriteNcLine(c, CommentLine("(", RotaryDiameterText(c), ")"));
      break;
    case THeaderRotary::BlockWhenRotary2:
      if (c.RotaryOutput) WriteNcLine(c, CommentLine(h.opener2, RotaryDiameterText(c), h.closer2));
      break;
    case THeaderRotary::TextAndBlock:
      WriteRotaryDiameterLine(c, "[", "]");
      if (c.RotaryOutput) WriteNcLine(c, CommentLine("(", RotaryDiameterText(c), ")"));
      break;
    case THeaderRotary::AlwaysUpper: WriteNcLineUpper(c, CommentLine("(", RotaryDiameterText(c), ")").View()); break;
    case THeaderRotary::None: break;
  }
}

void WriteHeaderToolList(TPostProcessorContext& c) {
  const THeaderComments& h = Comments(c);
  if (h.toolList) WriteNcToolList(c, h.opener2, h.closer2, h.toolListNumbered);
}

namespace {

void RunHeaderTemplates(TPostProcessorContext& c) {
  RunNcLineTemplate(c, c.Dialect->headerSequence);
  RunNcLineTemplate(c, c.Dialect->startSequence);
}

void RunEndSwitchOff(TPostProcessorContext& c) { RunNcLineTemplate(c, c.Dialect->endSwitchOff); }
void RunEndClosing(TPostProcessorContext& c) { RunNcLineTemplate(c, c.Dialect->endClosing); }

// ---- Comment syntaxes ----

struct TCommentRow {
  std::initializer_list<int> controllers;
  THeaderComments comments;
};

using W = THeaderWriter;
using R = THeaderRotary;

// Controllers not listed write "(" ")" text lines, the tool list unnumbered.
const TCommentRow kComments[] = {
    {{1}, {"(", ")", W::Text, ";(", ")"}},
    {{2, 78}, {"(", ")", W::Block, "(", ")", R::BlockWhenRotary, true, true}},
    {{4}, {"%(", ")", W::Text, "%(", ")"}},
    {{36, 72, 75, 83}, {";", "", W::Block, ";", "", R::WhenRotary, true, true}},
    // A TNC numbers every line of a program, the comments too.
    {{68, 69, 73, 93, 99, 105}, {";", "", W::Block, ";", "", R::BlockWhenRotary2, true, true}},
    // isel's numbered blocks are commands: a comment line carries no number.
    {{9, 106}, {";", "", W::Text, ";", "", R::WhenRotary, true, false}},
    {{74}, {";", "", W::Block, ";", "", R::AlwaysText, true, true}},
    {{11}, {"(", "", W::Text, "(", ")"}},
    {{12, 48}, {";", "", W::Text, ";", ""}},
    {{22}, {";", "", W::Block, ";(", ")", R::BlockWhenRotary2, true, true}},
    {{25, 81, 40, 82}, {"//", "", W::Text, "//", ""}},
    {{44}, {"(", ")", W::Text, "(", ")", R::None, false}},
    {{49}, {"(* ", " *)", W::Text, "(* ", " *)"}},
    {{50}, {"( ", " )", W::Text, "( ", " )"}},
    {{51}, {";", "", W::Text, ";", "", R::WhenRotary, true, true}},
    {{52}, {"[", "]", W::Text, "[", "]"}},
    {{53, 97}, {"(", ")", W::Block, "(", ")", R::TextAndBlock, true, true}},
    {{62}, {"/*", "*/", W::Text, "/*", "*/"}},
    {{64}, {";", "", W::Block, ";", ""}},
    {{84}, {"/", "", W::Block, "/", "", R::WhenRotary, true, true}},
    {{102}, {"(", ")", W::Upper, "(", ")", R::AlwaysUpper}},
    {{103}, {"(", ")", W::Upper, "(", ")", R::None}},
    {{104}, {"(", ")", W::Text, "(", ")", R::None}},
};

// ---- Comment headers ----

#define GROUP "{titleline}\n{exportline}\n{rotline}\n{toollist}"
#define BLK "BLK FORM 0.1 Z X{bx0} Y{by0} Z{bz0}\nBLK FORM 0.2 X{bx1} Y{by1} Z{top}\n"

struct TTemplateRow {
  std::initializer_list<int> controllers;
  std::string_view text;
};

// Controllers not listed write the comment group alone. A tape mark ("%"),
// a program number or name stands alone, "{text}": no block number goes
// before it in any numbering mode (the controls refuse "N1 %").
const TTemplateRow kHeaders[] = {
    {{6, 21, 27, 30, 31, 41, 45, 47, 54, 60}, ""},
    {{16}, "{text}%1"},
    {{20, 39, 59, 91, 108, 109}, "{text}%0001\n" GROUP},
    {{25, 81}, "M90\n{?title}{titleline}\n{?title}{exportline}\n{?title}{rotline}\n{?title}{toollist}"},
    {{28}, "{text}O0001;\n" GROUP},
    {{29}, "{text}%10"},
    {{32}, "{text}O00000001\n{titleline}\n{exportline}\n"
           "{?mazak}{text}(Mantelfl\xe4" "che Z/W[X], C/H[Y], X/U[Z], T32-Betrieb A-Code )\n"
           "{:}{text}(Planseite, kartesisch, T32-Betrieb A-Code )\n{rotline}\n{toollist}"},
    {{34, 92}, "{text}%\n" GROUP},
    {{35}, "{text}%\n{hlines}"},
    {{42}, "{text}O0001\n" GROUP},
    {{44}, "{text}DEF TEST ( )\n{text}\n{titleline}\n{exportline}\n{text}"},
    {{46}, GROUP "\n{text}%%%%"},
    {{48}, "{text}{date}\n{text}Quorvel\n" GROUP},
    {{49}, "{raw}\x02\r{crlf}\n{text}(DFS,P 1234, Quorvel,RWED)\n" GROUP},
    {{51}, "{siemens}\n" GROUP},
    {{53}, "{text}%PM\n{bn9001}\n" GROUP "\n{bn1}"},
    {{55}, "{text}%{mind3} ({cname})\n" GROUP},
    {{56}, GROUP "\n{text}%1000"},
    {{57, 65}, "{text}O1233\n" GROUP},
    {{61}, "{raw}\x12%{crlf}\n" GROUP},
    {{67}, "{text}%PM\n{text}N9001\n" GROUP},
    {{68}, "BEGIN PGM 9001 MM\n" GROUP},
    // A TNC reads nothing before BEGIN PGM: the comments come after it.
    {{22, 69, 73, 93, 99, 105}, "BEGIN PGM {pgm} MM\n" GROUP},
    {{70, 71}, "BEGIN PGM {pgm} MM"},
    {{72, 83}, "{text}%_N_{mpf}_MPF\n" GROUP},
    {{74}, "{text}%_N_{mpf}_MPF\n{titleline}\n{exportline}\n;Gravur auf Mantelflaeche\n{rotline}\n{toollist}\n"
           "GETD(AX5)\nTRANS\nTRAFOOF\nDIAMON\nM48\nSETMS()\nSYNC_OFF\nG0 Q1=20\nG54"},
    {{75}, "{text}%_N_{mpf}_MPF\n{titleline}\n{exportline}\n;Gravur auf Stirnflaeche\n{rotline}\n{toollist}\n"
           "GETD(AX5)\nTRANS\nTRAFOOF\nDIAMON\nM48\nSETMS()\nSYNC_OFF\nG0 Q1=20\nG54"},
    {{77}, GROUP "\n{?aux1}{text}(Werkzeugvermessung mit Laser)\n"
                 "{?aux2}{text}(Werkzeugvermessung mit Me\xdf" "dose)\n{?aux3}{text}(keine Werkzeugvermessung)"},
    {{79}, "{text}[\n{text}\"{qname}\""},
    {{82}, "{text}% //Programmstart\n" GROUP},
    {{84}, "{text}%\n{text}O1\n" GROUP},
    {{85}, "{text}%\n{text}O1233\n" GROUP},
    {{86, 101, 111}, "{text}%1\n" GROUP},
    {{87}, GROUP "\n{text}%\n{text}(&P01/0000)"},
    {{88}, "{text}%1234 ({cname})\n" GROUP},
    {{89}, "{text}O0001"},
    {{90}, "{text}00001 ({cname})\n" GROUP},
    {{97}, "{text}%PM9{mind3}\n{text}N9{mind3}\n{bn9001}\n" GROUP "\n{bn1}"},
    {{98}, "{text}&%{pname}\n{text}%\n{text}(&%{cname}/000000\")"},
    {{102}, "{text}%\n{text}{pname}\n{titleline}\n{exportline}\n{upper}(Gravur auf Mantelflaeche)\n{rotline}\n{toollist}"},
    {{103}, "{text}%\n{text}{pname}\n{titleline}\n{exportline}\n{upper}(Gravur auf Stirnflaeche)\n{rotline}\n{toollist}"},
};

// ---- Start blocks ----

#define P2011_TAIL "{take}{T}{M6}\nG17\nG60 X0\nG40\nG90\n"
#define ECKEL_PASO "G150 Y8999 E63 Z1\n{take}{T}{M6}\nG17\nG40\n"
#define ECKEL_PASO_END                                                                      \
  "{S} M03\nG60 X0 K1 E6\n{?triples}G0 Z{safe} B0\n{:}G0 Z{safe}\nG0 X{px} Y{py}{pset}\n{P}\n" \
  "{C}"

const TTemplateRow kStarts[] = {
    {{1}, "{raw}%{pgm} G71{eol}\nG30 G17 X{bx0} Y{by0} Z{bz0}\nG31 G90 X{bx1} Y{by1} Z{top}\n"
          "{take}{T} G17 {S}{M6}{P}\nG00 Z{safe}\nG00 G40 G90 X{px} Y{py}{pset}"},
    {{2, 78}, "G90\n{kopf}\nG52\n{take}{T}\n{S}\n{P}{firstxy}\nG1 Z{retract}{lf085}{F}{zret}"},
    {{3}, "{raw}%{eol}\n{take}{T} {S}{P}\n{firstxy}\n{F0}"},
    {{4}, "G90\n{take}R Z10.\nR X{px} Y{py}{pset}\nM05\nG49 R\n{T} M06\nG48 R\nM03{S} R Z{safe}"},
    {{5}, "G98 X{wx0} Y{wy0} Z{bz0} I{wx1} J{wy1} K{top}\nG54\n{take}{T}{M6}\n{S} M3\n{dwell}\n{P}{safefirst}\n"
          "G0 G40 G90 X{fx} Y{fy}{fset}"},
    {{6}, "{raw}%12345*%{eol}\n{take}G64 G17 G90{S} M3 {T}\n{T}{M6}\n{S} M3\n{P}{firstxy}"},
    {{7}, "{raw};{pname}{eol}\nG90 G17\n{take}{T}{M6}\n{cycle}\n{S} M3\n{P}{firstxy}"},
    {{8, 10}, "{raw}%1{eol}\nG0 Z{safe}\nG0 G90 X{px} Y{py}{pset}"},
    {{9}, "FASTVEL {fastvel}\nFASTABS Z{safe}\n{?start}FASTABS X{sx} Y{sy}{sset}\n{:}FASTABS X{fx} Y{fy}{fset}"},
    {{106}, "FASTVEL {fastvel}\n{cooloff}\nFASTABS Z{safe}\n{?start}FASTABS X{sx} Y{sy}{sset}\n"
            "{:}FASTABS X{fx} Y{fy}{fset}"},
    {{11}, "{raw}%PM{eol}\n{raw}N9001{eol}\nG90\n{take}G18 {T}{M6}\nG40 {S} M3\nG0 Y{safe}{zdone}\n{P}G0 X{-px} Z{py}{pset}"},
    {{12}, "G0\n(UOT,1,X0,Y0,Z-240)\nG17\nM05 S0\nG79 Z0\n{take}{T}{M6}\nh{n}\nM3 {S}\n{P}\n{C}\nG0 G90"},
    {{13}, "{take}{T} G17 {S}{M6}{P}\n{firstxy}"},
    {{14}, "{take}{T} L31\nM3 {S}\nM41\n{P}{firstxy}"},
    {{15, 17}, "{take}{T}\n{S} M3\n{P}{firstxy}"},
    {{16}, "{take}{T}{M6}\n{S}\n{P}{firstxy}\n{C}"},
    {{18}, "{raw}%{pname},MX,{crlf}\n{take}G90\nG94\nG54\nG17\n{firstxy}\n{T}\n{M6}\nG43\n{S} M3\n{P}"},
    {{19}, "{raw}%1{eol}\nG0 Z{safe}\nG0 G90 X{px} Y{py}{pset}\n{take}{M6} {T}\nM100 {T}\n{S}\n{P}"},
    {{20}, "{p2011}\n{take}{N}{T}{M6}\nG17\nG60 X0\nG40\nG90\n{S} M03\n{spdwell}\nG0 Z{safe}\n"
           "G0 X{px} Y{py}{pset}\n{P}\n{C}\n{g115}"},
    {{21}, "{take}{T}{M6}\nG0 Z{safe}\nG0 X{px} Y{py}{pset}\n{P}{S} M3"},
    {{22}, "BLK FORM0.1 Z X{bx0} Y{by0} Z{bz0}\nBLK FORM0.2 X{bx1} Y{by1} Z{top}\n"
           "{take}{T} {S}\nL R F{M6}\n{P}L Z{safe} R FMAX M\nL X{px} Y{py} R FMAX M{pset}"},
    {{23}, "{take}G90\nG01 G42\n{P}"},
    {{24}, "{take}G90 G40 G49 G17\n{M6} {T}\nG0 G43 H{n} Z{safe}\nG0 X{px} Y{py}{pset}\n{P}{S} M3"},
    {{25}, "{takeN}G17\nG90\nG75\n{firstxy}\n{?tool1000}{adoptT}\n{?tool1000}{?tcw2}G00 C{name}\n"
           "{?tool1000}{?!tcw2}{T}\n{?tool1000}G97 {S}\n{?tool1000}{P}"},
    {{81}, "{takeN}G17\nG90\nG75\n{firstxy}\n{adoptT}\n{?tcw2}G00 C{name}\n{:}{T}\nG97 {S}\n{P}"},
    {{26}, "{take}G90 G80 G40 G00 G21\n{T}{M6}\nG43H{n}\n{S} M3\n{firstxy}\n{P}"},
    {{27}, "{take}G90 G54 G40 G17\n{M6} {T}\nG0 G43 H{n} Z{safe}\nG0 X{px} Y{py}{pset}\n{P}{S} M3"},
    {{28, 89}, "{take}G17 G40 G80 G90 G94 G98\n{T}{M6}\n{firstxy}\n{P}{S} M3"},
    {{29}, "{take}{safefirst}\nG90 G00 X{px} Y{py}{pset}\n{P}"},
    {{30}, "{take}{safefirst}\nG00 X{fx} Y{fy}{fset}\n{P}"},
    {{31}, "{take}!1 SBC 0 0\n$1\nVEL X10000 Y10000 Z2000\n{?cobalm}SCZ XVV30 YVV31 ZVV32\n"
           "{:}SCZ X0.00 Y0.00 ZVV32\nMOV Z{-safe}\nMOV X{px} Y{py}{pset}\n{S}\n{P}{hci0}"},
    {{32}, "{Y0}{take}G40 G80 G90 G97 G98\nG28 U0 W0\nM201\n{T}\n{S} M203\n{?mazak}G50 W0. H0. U-{rdabs}\n"
           "{?mazak}G0 X{safe}\n{?mazak}G0 Z{sx} C{csy}\n{?!mazak}G50 H0.\n{?!mazak}G0 C0.\n{?!mazak}G12.1\n"
           "{?!mazak}G0 Z{safe}\n{?!mazak}G0 X{sx} Y{sy}\n{P}M211"},
    {{33}, "G98 X{bx0} Y{by0} Z{bz0} I{bx1} J{by1} K{top}\n{take}{T}{M6}\n{S} M3\n{P}G00 Z{safe}\n"
           "G00 G40 G90 X{px} Y{py}{pset}"},
    {{34}, "G98 X{bx0} Y{by0} Z{bz0} I{bx1} J{by1} K{top}\n{take}{T}{M6}\n{S} M3\n{P}G00 Z{safe}\n"
           "G00 G40 G80 G90 G54 X{px} Y{py} M10{pset}"},
    {{35}, "{take}({tnote})\n{T}{M6}\n{S}\n{P}"},
    {{36}, "{take}L_KOPF\nG00 Z{safe}\nG54\nG00 G40 G90 X{px} Y{py}{pset}\n{T}{M6}\n{S} M3\n{P}"},
    {{37}, "{take}G98 X{wx0} Y{wy0} Z{bz0} I{wdx} J{wdy} K{bdz}\nG0 G17 G90 Z{safe}{zdone}\n{T}{M6}\n{S} M3\n"
           "{P}{firstxy}"},
    {{38}, "{takeT}\n{raw}%{crlf}\nG92 X{px} Y{py}{pset}\n(G41 D01 S1)\nM22M23"},
    {{39}, ":P2011=0\n{take}{N}{T}{M6}\nG17\nG60 X0\nG40\nG90\n{S} M03\n{spdwell}\nG0 Z{safe} B0\n"
           "G0 X{px} Y{py} C0{pset}\n{P}\n{C}\nM114"},
    {{40}, "{take}{panel}\n{T}{M6}\n{S} M3\n{P}{ti0}{toolvars}\nIF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))\n"
           "  Xcall $laenge\nENDIF\nSH\n{safefirst}\nG0 X{px} Y{py}{pset}"},
    {{41}, "{raw}%12345*%{eol}\n{take}G64 G17 G90 {S} M3 {T}\n{T}{M6}\n{S} M3\n{P}{firstxy}"},
    {{42}, "{take}G17 G21 G90 G40 G80 G98\nG00 G91 G30Z0\nG30X0Y0\nM01\n{T}{M6}\nG90 G54\n"
           "G00 X{px} Y{py} {S} M03{pset}\nG43 H{n2} Z{safe}\n{P}"},
    {{43}, "{take}G90 G80 G40 G17\n{T}{M6}\nM3 {S}\nH{n} Z{safe}\nE1 G0 X{px} Y{py}{pset}\n{P}"},
    // KRL separates the parts of a position by commas, as the moves of the
    // body write them.
    {{44}, ";--------- Deklarationsteil ---------\nEXT BAS (BAS_COMMAND :IN,REAL :IN )\nDECL AXIS HOME\n{raw}{crlf}\n"
           ";---------- Initialisierung ---------\nBAS (#INITMOV,0 )\n;Initialisierung von Geschwindigkeiten,\n"
           ";Beschleunigungen, $BASE, $TOOL, etc.\nHOME={lb}AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0{rb}\n{raw}{crlf}\n"
           ";------------- Hauptteil ------------\nPTP HOME  ; SAK-Fahrt, Homeposition\n{raw}{crlf}\n"
           "PTP {lb}X {px}, Y {py}, Z {safe}{rb}{pset}"},
    {{45}, "{take}G17\nG90\nG75\n{S}\nG00 {T}\n{safefirst}\nG00 X{px} Y{py}{pset}"},
    {{46}, "{take}{T} {S} M3\n{P}{safefirst}\nG0 G40 G90 X{px} Y{py}{pset}"},
    {{47}, "BEGIN PGM {pgm} MM\n" BLK "{take}TOOL DEF {n} L0 R0\n{T} {S}\nL R F{M6}\n{P}L Z{safe} R FMAX M03\n"
           "L X{px} Y{py} R FMAX M{pset}"},
    {{48}, "G74\n{take}M06 {T}\nM25 {S}\nM10 O6.1\nM10 O2.1\n{P}{firstxy}"},
    {{49}, "G0 G76 Z0 M5 M70\nG22 V1\nG54\nG60 X0 Y0 Z0\n{take}{T}\n{M6}\n{S} M3\n{P}{firstxy}"},
    {{50}, "{take}{T}{M6}\n{S} M3\n{P}\n{?start}{safefirst}\n{?start}G0 X{fx} Y{fy}{fset}"},
    {{51}, "{take}G55 G00 Z{safe}\n{?start}G00 X{sx} Y{sy}\n{:}G0 X{fx} Y{fy}{fset}\n{T}{M6}\n{S} M3\n{P}"},
    {{52}, "{text}O1\n{take}G00 Z{safe}\n{?start}G00 X{sx} Y{sy}\n{:}G0 X{fx} Y{fy}{fset}\n{T}{M6}\n{S} M3\n{P}\n{C}"},
    {{53}, "G17\nG51\nG54\n{take}{T}{M6}\nG40 {S} M3\n{P}{firstxy}"},
    {{54}, "BEGIN PGM {pgm} MM\nBLK FORM0.1 Z X{bx0} Y{by0} Z{bz0}\nBLK FORM0.2 X{bx1} Y{by1} Z{top}\n"
           "{take}{T} {S}\n{P}L Z{safe} R FMAX M03\nL X{px} Y{py} R FMAX M{pset}"},
    {{55}, "{p2011}\nP2091={bx0}\nP2092={bx1}\nP2093={by0}\nP2094={by1}\nP2095={bz0}\nP2096={top}\n" P2011_TAIL
           "{S} M03\n{firstxy}\n{P}\n{C}\n{?!nmf}{g115}"},
    {{56}, "{take}G17\nG90\n{T}{M6}\n{S} M3\n{P}\n{C}\n{firstxy}"},
    {{57}, "{take}G54\nG17\nG90\n{T}{M6}\n{S} M3\n{P}\n{C}\n{firstxy}"},
    {{58, 107}, "{raw}%12345*%{eol}\n{take}G64 G17 G90\n{T}{M6}\n{S} M3\n{P}\n{C}\n{firstxy}"},
    {{100}, "{raw}%12345*%{eol}\n{take}G64 G17 G90\n{T}{M6}\n{S} M3\n{P}\n{C}\n{safefirst}\n"
            "{?start}G0 X{sx} Y{sy}\n{:}G0 X{fx} Y{0}{fx0}"},
    {{59}, "{p2011}\n" P2011_TAIL "G0{S} M3\n{spdwell}\n{firstxy}\n{P}\n{C}\nM10\n{g115}"},
    {{60}, "{text}O0200\n{take}G17 G40 G80 G90 G94 G98\n{P}{S} M3"},
    {{61}, "G17 G40 G49 G80 G90\n{take}{T}\n{M6}\n{S} M3\n{P}G0 G58 G43 X{px} Y{py} Z{safe} H{n} {next} {C}{pset}"},
    {{62}, "{take}G90\nG94\nG17\nG0 G53 Z0\nG0 X0 Y0{XY0}\nM5\n{T}\n{M6}\n{S} M3\n{P}"},
    {{63}, "G55\nG92 X0 Y0 Z{extra}\n{take}{T}{M6}\n{S} M3\nM62\n{P}{firstxy}"},
    {{64}, "{take}TRANS Z{extra}\n{T} D1\nL06\n{S} M3\n{P}{safefirst}\nG0 X{fx} Y{fy}{fset}"},
    {{65}, "{take}G54\nG17\nG90\nG61.1\n{T}{M6}\n{S} M3\n{safefirst}\nG0 X0 Y0\nG43 Z3 H{n}\n{P}\n{C}\n"
           "G0 Z{safe}\n{firstxy}"},
    {{66}, "{take}G17\nG90\n{T}{M6}\n{S} M3\n{spdwell}\n{firstxy}\n{P}\n{C}"},
    {{67}, "G17\nG52\n{take}{T}{M6}\n{S} M3\n{P}\n{C}\n{firstxy}"},
    {{68}, "CYCL DEF 32.0 TOLERANZ\nCYCL DEF 32.1 T0.1\n{take}{T} {S}\nM3\n{P}\n{C}\nL Z{safe} FMAX\n"
           "L X{px} Y{py} FMAX{pset}"},
    {{69}, BLK "{take}TOOL DEF {n} L0 R0\n{T} {S}\nL{M6}\n{P}\n{C}\nL Z{safe} F MAX M03\nL X{px} Y{py} F MAX{pset}"},
    {{70}, "{take}TOOL DEF {n} L0 R0\nL R0{M6}\n{T} {S}\n{P}\n{C}\nL Z{safe} F5000 M03\nL X{px} Y{py} F5000{pset}"},
    {{71}, BLK "{take}TOOL DEF {n} L0 R0\nL R0{M6}\n{T} {S}\n{P}\n{C}\nL Z{safe} F5000 M03\n"
               "L X{px} Y{py} F5000{pset}"},
    {{72}, "{take}{T}\n{M6}\n{S} M3\nG54\nTRANS Z1000\nG00 Z{safe}{zdone}\n{P}\n{C}\n"
           "G00 G40 G90 X{px} Y{py}{pset}"},
    {{73}, "BLK FORM 0.1 Z X{bx0} Y{by0} Z{bz0m5}\nBLK FORM 0.2 X{bx1} Y{by1} Z{bz1}\n{take}{T} {S}\n{?m6}L{M6}\n"
           "L Z{safe} F MAX M03\nL X{px} Y{py} F MAX M13{pset}\n{P0}"},
    {{74}, "G0 X300 D0\nG0 Z150 D0\n{take}G19 {T} D1 M7\nSPOS[1]=0\nTRACYL({f3rd})\nG54\nTRANS X{f3rdh}\nDIAMOF\n"
           "G0 G40 G90 G94 Z0 Y0 {S} M2=3\n{P}\n{C}\nG0 Z{px} Y{-py}{pset}"},
    {{75}, "G0 Z150 D0\nG0 X300 D0\n{take}G17 {T} D1 M7\nSPOS[1]=0\nDIAMOF\nTRANSMIT\nG54\n"
           "G0 G40 G90 G94 Z5 {S} M2=3\n{P}\n{C}\n{firstxy}"},
    {{76}, "{raw}%{crlf}\nG55\n{firstxy}\n{take}{T}{M6}\nG54\nG43\n{S}\n{P}\n{?cool}{C}"},
    {{77}, "{raw};{pname}{eol}\nG90 G17\n{take}{T}{M6}\n{?aux1}G383\n{?aux1}G79\n{?aux1}{wof}\n{?aux2}G188\n"
           "{?aux2}G79\n{?aux2}{wof}\n{S} M3\n{P}{firstxy}"},
    {{79}, "{firstxy}\n{take}{T} G17 {S}{M6}{P}\nG68 P3\n{firstxy}"},
    {{80}, "M90\nG75\n{safefirst}\nG0 G40 G90 X0 Y0\nG0 G40 G90 X1 Y1 C01\n{firstxy}\n{take}{T}\nM11\n{firstxy}"},
    // The spindle starts with its speed, as after a change of tool.
    {{82}, "G71 //in mm\n{take}{S} M3\n{P}{firstxy}"},
    {{84}, "{takeN}G15 H01\nG53 Z100. M5\n{adoptT}{T}{M6}\nG90 G0 X{px} Y{py} Z{safe}{pset}\n{S} M3"},
    {{85}, "{take}G54\nG17\nG90\n{T}{M6}\n{S} M3\n{firstxy}\nG43 Z3 H{n}\n{P}\n{C}"},
    {{86, 111}, "{take}G17\nG40 G50 G80 G90 G91.1\n{T}{M6}\n{S} M3\n{firstxy}\n{P}\n{C}"},
    {{87}, "{take}G90\n{T}{M6}\n{S}\n{safefirst}\nG00 X{px} Y{py}{pset}\n{P}\n{C}"},
    {{88}, "{take}G90\nG40\nG17\nG60 X0\n{T}{M6}\n{S} M3\nM13\n{firstxy}\n{P}\n{C}"},
    {{90}, "{take}G90 G0 G17 G40\nG49\n{T}{M6}\n{S} M03\n{firstxy}\nG0 G43 Z{safe} H{n}\n{P}\n{C}"},
    {{91}, "{p2011}\n" P2011_TAIL "G0{S} M3\n{P}\n{C}\n{spdwell}\nG0 Z{safe}\nG0 X{px} Y{py}{pset}\nM10\n{g115}"},
    {{92}, "G17\n{take}{T}{M6}\n{S} M03\nM8\nG04 Q8\n{firstxy}\n{P}\n{?cool}{C}"},
    {{93}, BLK "{take}TOOL DEF {n} L0 R0\n{T} {S}\nL M06\n{P}\n{C}\nL X{px} Y{py} F MAX{pset}"},
    {{94, 95}, "G90 G17\n{take}{T}{M6}\n{S} M03\n{firstxy}\n{P}"},
    {{96}, "G90 G21 G17\n{take}{T}{M6}\n{S} M03\n{firstxy}\n{P}"},
    {{97}, "G17\nG52\n{take}{T}{M6}\nG40 {S} M3\n{P}{firstxy}"},
    {{98}, "{take}G90\n{T}{M6}\nG00 Z{safe} {S}{zdone}\nG00 X{px} Y{py}{pset}\n{P}\n{C}"},
    {{99}, BLK "M126\n{take}{T} {S}\nM3\n{P}\n{C}\nL Z{safe} FMAX\n{?start}L X{sx} Y{sy} FMAX\n"
               "{?!start}{?rot}{?ra1}L X{0} Y{fy} FMAX{rnd}\n{?!start}{?rot}{?ra2}L X{fx} Y{0} FMAX{rnd}\n"
               "{?!start}{?rot}{?!ra1}{?!ra2}L X{0} Y{0} FMAX{rnd}\n{?!start}{?!rot}L X{fx} Y{fy} FMAX{fset}"},
    // The ExC66's set-up moves in the plane run at the safe height. Its
    // fixed set-up calls tool 1 ("S1T1"): a job for another tool stops
    // there as at a change of tool, naming the tool to put in.
    {{101}, "{take}G17\nG90\nM160\nG0 Z{safe}{zdone}\nS2T0\nG0 X0 Y-1\nG22 L9055\nS0T0\n(HIER NULLPUNKTE EINGEBEN)\n{firstxy}\n"
            "G193 X0 Y0 S1\nS1T1\n{?!tool1}({tnote})\n{?!tool1}M0\nG1 F=P711 E=P713\n{P}\n{C}\n{?m15any}M15\n{m15z}"},
    {{102}, "G98\nG01 E550 F12000\nG54\nG18\nG01 X250 T00\nZ150"},
    // On the face the tool axis is Z: it goes back before X moves.
    {{103}, "G98\nG01 E550 F12000\nG54\nG18\nG01 Z150\nX250 T00"},
    {{104}, "{take}G0 Z{safe}{zdone}\n{firstxy}\n{P}{S} M13"},
    {{105}, BLK "{take}{T} {S}\n{P}\n{C}\nM126\nL Z{safe} F MAX M03\nL X{px} Y{py} F MAX{pset}\n"
                "{?rot}{?rl1}L A0 F MAX\n{?rot}{?rl2}L B0 F MAX\n{?rot}{?rl3}L C0 F MAX"},
    {{108}, ECKEL_PASO "{?triples}G114 K=P781 B0 L2\n" ECKEL_PASO_END},
    {{109}, ECKEL_PASO ECKEL_PASO_END},
    {{110}, "{take}G90 G40 G17\n{T}{M6}\n{S} M3\n{P}{firstxy}"},
};

// ---- Program ends: retract, switch-off, end move, closing lines ----

// The retract and the lines that go with it. Not listed: "{rapid}".
const TTemplateRow kRetracts[] = {
    {{7, 27, 65, 77, 85, 86, 111}, "{rapid}\nM5"},
    {{12, 35, 101}, ""},
    {{20, 39}, "{rapid}\nM05\nM09"},
    {{25}, "{rapid}\n{?lastcall}M48{lc0}\n{?m12}M22{m120}"},
    {{26}, "{rapid}\nM9"},
    {{32}, "{rapid}\n{?cool}M9\nM212"},
    {{55}, "{?nmo0}{rapid}"},
    {{56}, "{rapid}\nM9"},
    {{62}, "G0 G53 Z0"},
    {{70, 71}, "{rapid}\nL M9"},
    {{73}, "{rapid}\nL M09"},
    {{74, 75}, "{rapid} M27"},
    {{76}, "{rapid}\n{?cool}M9\nM5"},
    {{81}, "{rapid}\n{?m12}M22{m120}"},
    {{83}, "{rapid}\nM5\nZ_HOCH\nM12 M47 M20\nG90 G40"},
    {{88}, "{?nmo0}{rapid}\nM12\nM101"},
    {{108}, "{?b0}{rapid} B0\n{:}{rapid}"},
};

// Not listed: nothing.
const TTemplateRow kSwitchOffs[] = {
    {{13, 14, 15}, "M9\nS0"},
    {{3}, "{?cool}M9\nS0"},
    {{4, 6, 7, 24, 33, 34, 36, 40, 41, 43, 51, 52, 65, 72, 77, 83, 85, 86, 89, 98, 99, 108, 109, 110, 111},
     "{?cool}M9"},
    {{5}, "{?comp}G40{comp0}\n{?cool}M9"},
    {{8, 10, 18, 19}, "M9\nM5"},
    {{9, 106}, "{cooloff}"},
    {{12}, "{?comp}G0 G40 Z2{comp0}\n{:}G0 Z2\n{?cool}M37\nG79 Z0\nG0 M05 S0\nh0"},
    {{16}, "M5\nM9"},
    {{17}, "M9\nM5\nS0"},
    {{28}, "{A0}{T}{M6}\n{?cool}M9"},
    {{31}, "{?hci}HCI{hci0}\nSEO 111"},
    {{37, 58, 59, 60, 61, 62, 63, 64, 66, 68, 100, 107}, "{?cool}M9\nM5"},
    {{39}, "{?cool}M9\n{rapid} B0 C0"},
    // After the reference return the program goes on in absolute positions.
    {{42}, "G00 G91 G30Z0\n{?cool}M09\nG30X0Y0 M05\nG90"},
    {{46, 67}, "M5"},
    {{48}, "M10 O6.0\nM10 O2.0"},
    {{57}, "{coolM}"},
    {{76}, "G53"},
    {{79}, "S0\nG67 P3"},
    {{80}, "M21"},
    {{81}, "{?comp}G40{comp0}"},
    {{88}, "M9"},
    {{90}, "{?cool}M09"},
    {{92}, "{?cool}M22"},
    {{101}, "{?m15any}M15\n{m15z}\n{?cool}M71\nG1 E0\nG0 Z{safe}"},
};

// Not listed: "{endmove}".
const TTemplateRow kEndMoves[] = {
    {{12, 30, 35, 50, 60, 61, 64, 85, 89, 92, 101, 102, 103, 108}, ""},
    {{55, 62}, "{zsafe}{endmove}"},
    {{100}, "{?endset}G0 X{ex} Y{ey}"},
};

// Not listed: "M30".
const TTemplateRow kClosings[] = {
    {{1}, "M30\n{raw}N9999 %{pgm} G71{eol}"},
    {{2, 78}, "{ende}\nM9\nM30"},
    {{3}, "{raw}#{eol}"},
    {{4}, "M2"},
    {{6, 41}, "M30\n{raw}?{crlf}\n{raw}0000{crlf}\n{raw}\x04{crlf}"},
    {{9, 106}, "SPINDLE CW RPM0 TIME2000\nPROGEND"},
    {{11}, "M30\n{raw}\x04"},
    {{12}, "G79 Y0\nM30"},
    {{13, 21, 30, 35, 48, 50}, ""},
    {{14}, "M02\n{raw}!{crlf}"},
    {{16}, "{raw}%1{crlf}"},
    {{18}, "G44\nM30"},
    {{20, 39, 109}, "M101\nM30"},
    {{22}, "L R F M30\nEND PGM {pgm} MM\n{raw}\x03{crlf}\n{raw}\x1a"},
    {{23, 25, 29, 80, 81}, "M02"},
    {{26}, "G49\nM01\nM30"},
    {{31}, "WTT 111\n@"},
    {{32}, "{?!mazak}G13.1\nG50 H0.\nG28 U0.\nG28 W0.\nM99"},
    {{34}, "M11\nM30"},
    {{36}, "L_ENDE\nM30"},
    {{38, 85, 94, 95, 110}, "M30\n{raw}%{crlf}"},
    {{40}, "Xcall $kontroll\nEndIf\nM30"},
    {{42}, "M01\nM30"},
    {{43}, "M98 P98\nM2"},
    {{44}, "{text}\nPTP HOME\nEND"},
    {{45}, "M30\nM02"},
    {{46}, "M30\n{raw}%%%%{crlf}"},
    {{47}, "L R F M30\nEND PGM {pgm} MM"},
    {{49}, "G0 G76 Z0 M5 M70\nG76 Y1100\nM30\n{raw}\x03\r{crlf}\n{raw}R{crlf}"},
    {{52}, "M30\n  "},
    {{53}, "G54\nT0 M66\nM30\n{raw}\x04"},
    {{54}, "L R F M30 M31\nEND PGM {pgm} MM"},
    {{55}, "M05\nM09\nM101\nM30"},
    {{56}, "S0 M5\nM30"},
    {{59}, "{?rotused}G115\nM05\nM11\nG0 Z{safe}\nM101\nM99\nM30"},
    {{60}, "M30\n{text}%"},
    {{61}, "G00 G28 G91 Z0 Y0\nM30\n{text}%\x14"},
    {{62}, "M5\nM9\nM30"},
    {{63}, "M5\nM99"},
    {{64}, "M17"},
    {{66}, "M30\nM5\nM2"},
    {{68}, "TOOL CALL0\nCYCL DEF 32.0 TOLERANZ\nCYCL DEF 32.1\nM30\nEND PGM 9001 MM"},
    {{69, 70, 71, 73, 93}, "L M30\nEND PGM {pgm} MM"},
    {{74}, "DIAMON\nTRANS\nTRAFOOF\nSETMS()\nG54\nG0 G95 X300 D0\nG0 Z150 D0\nM2=5\nM30"},
    {{75}, "TRAFOOF\nTRANS\nDIAMON\nSETMS()\nG54\nG0 G95 X300 D0\nG0 Z150 D0\nM2=5\nM30"},
    {{76}, "M2\n{raw}{crlf}"},
    {{77}, "{?pe2}M99\n{:}M30"},
    {{79}, "M02\n{raw}]{crlf}"},
    {{84}, "M5\nM30\n{raw}%{crlf}"},
    {{87, 98}, "M30\n{raw}?{crlf}\n{raw}0000{crlf}"},
    {{89}, "M99"},
    {{90}, "M05\nG91 G28 Z0.\nG49\nM02\n{raw}%{crlf}"},
    {{91}, "G115\nM05\nM09\nM11\nM101\nM99\nM30"},
    {{92}, "M05\nG04 Q9\nM9\nM60\nM30"},
    {{96}, "M30\n{raw}%1{crlf}"},
    {{97}, "T0 M6\nG51\nM30\n{raw}\x04"},
    {{99}, "TOOL CALL0\nM30\nEND PGM {pgm} MM"},
    {{101}, "S2T0\nH52\nG0 X=P1778 Y-1\nG22 L9059\nM161\nM30"},
    {{102}, "M61\nM9\nG107 C0\nG01 X250 T00 F12000\nG01 Z150\nM25\nG99\nM30\n{raw}%{crlf}"},
    {{103}, "G113\nM61\nM9\nG01 X250 T00 F12000\nG01 Z150\nM25\nM30\n{raw}%{crlf}"},
    {{105}, "{?savedrot}{?rl1}L A0 F MAX\n{?savedrot}{?rl2}L B0 F MAX\n{?savedrot}{?rl3}L C0 F MAX\nL M30\n"
            "END PGM {pgm} MM"},
    {{108}, "{?triples}G114\nM101\nM30"},
};

#undef GROUP
#undef BLK
#undef P2011_TAIL
#undef ECKEL_PASO
#undef ECKEL_PASO_END

template <typename TRow, typename TSet>
void FillRows(TNcDialect* profiles, int count, const TRow& rows, TSet set) {
  for (const auto& row : rows)
    for (const int n : row.controllers)
      if (!StartsFromDinIso(n) && n >= 0 && n < count) set(profiles[n], row);
}

}  // namespace

void FillProgramFrameProfiles(TNcDialect* profiles, int count) {
  // The Heidenhain DIN/ISO blocks end in " *", the FANUC O-MD blocks in ";".
  if (count > 24) profiles[1].lineEnd = " *\r\n", profiles[24].lineEnd = ";\r\n";
  // The DIN/ISO controllers keep their own writers.
  for (int n = 0; n < count; ++n) {
    if (StartsFromDinIso(n)) continue;
    TNcDialect& d = profiles[n];
    d.headerSequence = "{titleline}\n{exportline}\n{rotline}\n{toollist}";
    d.WriteHeader = RunHeaderTemplates;
    d.WriteEndSwitchOff = RunEndSwitchOff;
    d.WriteEndClosing = RunEndClosing;
  }
  FillRows(profiles, count, kComments, [](TNcDialect& d, const TCommentRow& r) { d.headerComments = r.comments; });
  FillRows(profiles, count, kHeaders, [](TNcDialect& d, const TTemplateRow& r) { d.headerSequence = r.text; });
  FillRows(profiles, count, kStarts, [](TNcDialect& d, const TTemplateRow& r) { d.startSequence = r.text; });
  FillRows(profiles, count, kRetracts, [](TNcDialect& d, const TTemplateRow& r) { d.endRetract = r.text; });
  FillRows(profiles, count, kSwitchOffs, [](TNcDialect& d, const TTemplateRow& r) { d.endSwitchOff = r.text; });
  FillRows(profiles, count, kEndMoves, [](TNcDialect& d, const TTemplateRow& r) { d.endMove = r.text; });
  FillRows(profiles, count, kClosings, [](TNcDialect& d, const TTemplateRow& r) { d.endClosing = r.text; });
}

}  // namespace nc
