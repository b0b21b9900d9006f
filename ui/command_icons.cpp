/*
 * Maps command codes to the bitmap keywords of their pictures. A compile-time list of code and
 * keyword pairs is copied in order into a caller's TCommandIconArray by BuildCommandIconTable.
 * CommandIconName searches such an array by the absolute value of each stored code, takes the
 * first match, and makes the caller's code negative when the stored code is negative. The global
 * CommandIconTable serves the one-argument lookup, which finds nothing until the table has been
 * set.
 */
#include "ui/command_icons.hpp"

#include <cstdlib>
#include <iterator>

namespace ui {

// Owned globally and null until assigned elsewhere; the lookup overload without a table argument
// checks for null before using it.
std::unique_ptr<TCommandIconArray> CommandIconTable;

namespace {

// One pair of the list. The keyword is a string literal with static storage, so the pointer stays
// valid for the whole program.
struct TIconSeed {
  int16_t code;
  const char* keyword;
};

// The fixed pairs in table order; a negative code is a command that needs a
// selection. Several commands share one picture.
constexpr TIconSeed kIconSeeds[] = {
    {3011, "OEFFNEN"}, {3113, "SPEICHE"}, {20, "GRENZEN"}, {9925, "IMPORT"}, {3198, "EXPORTFR"},
    {3199, "EXPGRAFI"}, {102, "POSITA"}, {105, "POSITE"}, {114, "GERADXY"}, {116, "GERADRW"},
    {117, "GERAD15"}, {95, "SPLINE"}, {118, "RECHTECK"}, {121, "RECHTEXY"}, {119, "RECHTEME"},
    {120, "RECHTEMD"}, {98, "KREIS3P"}, {99, "KRSTANG"}, {100, "VKRSMR"}, {101, "VKRSSE"},
    {96, "ELLIPSMR"}, {97, "ELLIPSSE"}, {108, "SCHLIESS"}, {632, "UNDO"}, {43, "SUCHALLE"},
    {799, "IMPORT"}, {69, "LOESCHEN"}, {-68, "KOPIEREN"}, {-67, "SCHIEBEXY"}, {-66, "MASS"},
    {-63, "NEIGEN"}, {-62, "DREHEN"}, {-61, "SPIEGELN"}, {-57, "REIHE"}, {-59, "SpktAufVek"},
    {-75, "LAYVERSC"}, {-76, "LAYERKOP"}, {612, "POSAUSRI"}, {613, "POSLOESC"}, {617, "POSEINFU"},
    {618, "POSVERSC"}, {614, "ERSGERAD"}, {615, "ERSECKE"}, {616, "ERSKREIS"}, {633, "ERSRECHT"},
    {634, "ERSVKRS"}, {635, "ERSELLIP"}, {630, "ABRUNDEN"}, {641, "ECKEIMRA"}, {8802, "BAHNCHEC"},
    {8804, "BAHNVERB"}, {8800, "BAHNOPTI"}, {642, "BAHNGLAE"}, {625, "STRBREIT"}, {626, "STRKUERZ"},
    {-55, "BAHNDREH"}, {-71, "FRKORR2D"}, {-73, "FRPARABR"}, {-70, "STREPARA"}, {-51, "SCHRINNE"},
    {-52, "SCHRAUSS"}, {-53, "ABRINNEN"}, {-54, "ABRAUSSE"}, {82, "EINTAUCH"}, {1310, "TEXEDIT"},
    {9920, "TEXT"}, {9912, "SKALA"}, {1383, "GRAFTEXT"}, {38, "NEUGRAFMARKF2"}, {3114, "SpeichUnter"},
    {1311, "DateiNotiz"}, {3093, "ImportLDR"}, {2903, "ImportLGF"}, {3197, "ExportMaxFeld"},
    {6001, "AKTNAVIG"}, {3098, "TEXEDIT"}, {1201, "ProjNormZoom"}, {1202, "ProjNZoom"},
    {22, "LayGrafZentr"}, {9917, "Scanner"}, {9929, "Stempel"}, {9931, "Projektionen"},
    {9999, "ProgEnde"}, {77, "EXPGRAFI"}, {699, "Polylinie"}, {944, "Werkzeug"}, {31, "VerzerrY"},
    {30, "VerzerrX"}, {32, "VerzerrProz"}, {400, "SkalierProz"}, {401, "VerzerrXYZ"},
    {1329, "TextKRS"}, {25, "Spiegeln"}, {660, "SchnittPkt"}, {58, "SCHMulti"}, {33, "SchiebeXY"},
    {34, "BezugsPosXY"}, {1092, "Parameter"}, {1001, "PaletteAusw"}, {106, "Linie"}, {7901, "KHilfe"},
    {1698, "HIZEIGEN"}, {701, "FrKorr2D"}, {-702, "FrKorr2D"}, {3200, "ExportFr"}, {35, "Drehen"},
    {36, "_NEUSERSCHILD"}, {94, "ZeBohrung"}, {9900, "OK"}, {9998, "OK"}, {9944, "Relief"},
    {9923, "RasterCut"}, {520, "LoescheDat"}, {132, "VIEckInkr"}, {134, "KRS2PRAD1"},
    {-60, "SPIEGELN"}, {-703, "ZentriereZu"}, {78, "ReihePolar"}, {-56, "StreInKontur"},
    {81, "KopAusLayer"}, {624, "AKTNAVIG"}, {5, "ObjektInspektor"}, {600, "MassLiniePos"},
    {606, "MassRahmen"}, {-1405, "SIGN"}, {83, "SpanTiefen"}, {855, "AbrRecht"}, {857, "Bohrung"},
    {856, "AusbrIn"}, {1381, "SchErzeug"}, {1297, "TESTFE"}, {9911, "FontEdit"}, {1344, "TextZeile"},
    {1334, "ABSOLUT"}, {1320, "FontEdit"}, {1321, "TESTGK"}, {1322, "TextHoehe"},
    {1324, "TextVerzerr"}, {1325, "TextBreite"}, {1326, "TextNeigung"}, {1327, "TextAbstand"},
    {1328, "BEZUGPRAST"}, {1330, "TextWinkel"}, {1332, "TextZeilAb"}, {1349, "GrafikZoomP"},
    {1346, "TextZeileP"}, {1345, "TextZeileM"}, {1353, "SuchAlle"}, {1356, "TextClr"},
    {1358, "SCHIEBEXY"}, {1359, "SCHIEBEN"}, {1360, "SCHIEBEY"}, {1368, "TextPosX"},
    {1369, "TextPosY"}, {1355, "ZentriereZu"}, {1367, "TextInGrafik"}, {9902, "OK"},
    {1370, "FontEdit"}, {1510, "ABSOLUT"}, {1511, "SkalaLen"}, {1512, "SkalaWinkel"},
    {1514, "SkalaModus"}, {1517, "StrRechtE"}, {1518, "StrRechtE"}, {1519, "StrRechtE"},
    {1520, "StrRechtE"}, {1521, "StrRechtE"}, {1513, "SkalaSchrAb"}, {1515, "TextHor"},
    {1528, "TextRichtung"}, {1331, "TextRichtung"}, {9914, "Text"}, {1525, "SkalaOeffnen"},
    {1529, "OK"}, {1526, "SkalaSpeiche"}, {1527, "SkalaLoesch"}, {1524, "TextAlleClr"},
    {1523, "TextParAlle"}, {9997, "Abbruch"}, {8973, "FontEdit"}, {8971, "Import"}, {8972, "EXPGRAFI"},
    {8996, "ZwiImpExp"}, {3193, "AKTNAVIG"}, {1531, "SkalaRadius"}, {1532, "SkalaAnfWi"},
    {1533, "SkalaEndWi"}, {1534, "SkalaKrsModus"}, {1091, "TRUVInfo"}, {-705, "FrKorr2D"},
    {1305, "WerkzeugAnpa"}, {3096, "WerkzeugLad"}, {3095, "WerkzeugSich"}, {107, "LinieFreihand"},
    {8013, "Scanner"}, {8010, "AKTNAVIG"}, {8201, "IMPORT"}, {8203, "EXPGRAFI"}, {8210, "Eingabe"},
    {8211, "ScanSetRe"}, {8212, "ScanClrRe"}, {8218, "ScanClrPoly"}, {8219, "ScanSetPoly"},
    {8220, "ScanInvPoly"}, {8213, "Auszug"}, {8214, "ScanInvert"}, {8207, "ScanPixRand"},
    {8205, "ScanVerduenn"}, {8215, "ScanVerdick"}, {8221, "ScanSkelett"}, {8002, "ScanRandsuch"},
    {8003, "ScanVektor"}, {2004, "AKTNAVIG"}, {2001, "Stempel"}, {2002, "Stempel"},
    {2006, "SpanTiefen"}, {2011, "SpiegelFl"}, {2013, "SpiegelFl"}, {9926, "ExportFr"},
    {3123, "KopAusLayer"}, {1108, "GRAFIKNEU"}, {15, "AKTNAVIG"}, {9933, "PSchraege"},
    {9932, "PSchraege"}, {9934, "Projektionen"}, {9939, "PPolyRad"}, {9935, "PSattel"},
    {9936, "PEllipse"}, {9937, "PLiegKegel"}, {9938, "PPolylinie"}, {9940, "PPolylinie"},
    {9941, "PStuetzpkt"}, {9942, "PPolyring"}, {9943, "PStuetzpkt"}, {16, "ZEIGEPOS3DZ"},
    {8711, "PPosEingabe"}, {8712, "PPosEingabe"}, {8713, "PPosEingabe"}, {8714, "PPosEingBl"},
    {8715, "PPosEingBl"}, {8716, "PPosEingBl"}, {8720, "PPosWinkel"}, {8717, "GRAFIKNEU"},
    {8718, "PProjektion"}, {8719, "PMultProj"}, {8622, "ZEIGEPOS3DZ"}, {8701, "PPosEingabe"},
    {8702, "PPosEingabe"}, {8703, "PPosEingabe"}, {8704, "PPosEingBl"}, {8705, "PPosEingBl"},
    {8706, "PPosEingBl"}, {8707, "Parameter"}, {8722, "ProjEXY"}, {8724, "ProjER"}, {8723, "ProjEZ"},
    {8799, "PZeigeProj"}, {8603, "Oeffnen"}, {8601, "Oeffnen"}, {8602, "Speiche"}, {8731, "ProjESX"},
    {8732, "ProjEZX"}, {8733, "ProjERX"}, {8734, "ProjESY"}, {8735, "ProjEZY"}, {8736, "ProjERY"},
    {8741, "PPosEingabe"}, {8742, "PPosEingabe"}, {8752, "ProjEXY"}, {8753, "ProjEZ1"},
    {8754, "ProjEZ2"}, {8755, "ProjER1"}, {8756, "ProjER2"}, {8761, "Oeffnen"}, {8611, "Oeffnen"},
    {8612, "Oeffnen"}, {8771, "Oeffnen"}, {8772, "Speiche"}, {8773, "Eingabe"}, {8774, "NEUGRAF"},
    {8781, "Oeffnen"}, {8785, "PPosEingabe"}, {8786, "PPosEingabe"}, {1751, "Oeffnen"},
    {3308, "IMPORT"}, {1750, "_InfoReport"}, {1755, "PixelBild"}, {1702, "UnDo"}, {1104, "GRAFIKNEU"},
    {1763, "RasterCut"}, {1764, "RasterCut"}, {1762, "RandAdd"}, {1740, "VERZERRENXYZ"},
    {1741, "RelFiltern"}, {1738, "Spiegeln"}, {9945, "Speiche"}, {9946, "Eingabe"},
    {9948, "PaintObjekt"}, {9947, "RelFrKorr"}, {1747, "ProjNormRel"}, {1748, "ProjNZoom"},
    {1752, "SpeichUnter"}, {1753, "AKTNAVIG"}, {3310, "EXPGRAFI"}, {1739, "LayGrafZentr"},
    {1711, "Eingabe"}, {1713, "4PktMitte"}, {1720, "Zauberstab"}, {1710, "RelHoehenLin"},
    {1715, "NeuGraf"}, {1756, "RelBildKorr"}, {1757, "RelFrKorr"}, {628, "Linientyp"},
    {1400, "Effekte2D"}, {601, "MassLinie"}, {645, "BahnSort"}, {27, "_ARBEITSRAHMEN"}, {28, "MassY"},
    {133, "MenueRec"}, {44, "EntMarkPos"}, {8801, "MarkSchnittp"}, {636, "ReDo"}, {8782, "PKegekSt"},
    {8783, "PPOLYRING"}, {649, "SPLINE"}, {631, "KontTrenn"}, {131, "POSIT3D"}, {854, "Haltesteg"},
    {7937, "LayLoesch"}, {8915, "ListeLayer"}, {853, "AnfahrBeweg"}, {8979, "BAHNDREH"},
    {3014, "IMPORT"}, {607, "StartPos"}, {619, "VektLoesch"}, {620, "StreLoesch"},
    {637, "StreVerbind"}, {638, "PosAnfuegen"}, {629, "PosVerbinden"}, {639, "PosTrennen"},
    {621, "VektAufTrennen"}, {611, "ErsBogen"}, {651, "POSLOESC"}, {652, "POSEINFU"},
    {653, "POSVERSC"}, {654, "BAHNGLAE"}, {656, "BAHNOPTI"}, {657, "StuetzPnkt"}, {658, "SPLINE"},
    {659, "Abbruch"}, {2010, "Stempel"}, {1301, "AUTOSATZ"}, {7938, "TextClrAlle"}, {9921, "TEXTOPER"},
    {135, "GERADXY"}, {1712, "RelLinInterp"}, {1718, "RelRechtIntp"}, {1719, "RelKorrigier"},
    {1760, "RelSchichtF"}, {1761, "RelSchichtN"}, {8202, "Scanner"}, {-706, "Reihe"}, {29, "Reihe"},
    {2022, "Reihe"}, {2911, "Parameter"}, {2920, "IMPORT"}, {2901, "OEFFNEN"}, {2902, "HilfeText"},
    {2900, "TEXEDIT"}, {2910, "EXPGRAFI"}, {622, "EditBohrung"}, {1721, "PSchraege3P"},
    {1722, "PStuetzpkt"}, {1723, "RelRand"}, {1724, "RelStrecke"}, {1734, "Suchen"},
    {1733, "SortUmkehr"}, {1732, "Loeschen"}, {1731, "Relief"}, {1730, "MarkPos"}, {1769, "ReliefImp"},
    {1725, "RelLinAusgl"}, {1767, "Auszug"}, {1768, "AuszugKont"}, {1103, "RelDZGraf"},
    {1746, "RelSchicht"}, {1727, "PEllipse"}, {8728, "PProjektion"}, {1728, "VerlBezStrecke"},
    {698, "VektBKontur"}, {1530, "SkalAutoText"}, {646, "DateiSpezial"}, {1729, "RelKontZyl"},
    {1717, "RelLinienVerl"}, {1735, "RelSpiegSchn"}, {859, "TEXEDIT"}, {1736, "RelGitter"},
    {1737, "EntMarkPos"}, {1742, "RelLinGravPar"}, {1743, "Eingabe"}, {1714, "CursPosZ"},
    {93, "POSITE"}, {1758, "Parameter"}, {8791, "LayVersch"}, {1749, "VerschiebeZ"},
    {1770, "SelSurfScheitK"}, {1772, "Kopieren_W"}, {1774, "Parameter"}, {1775, "Einfuegen"},
    {1776, "MassLinie"}, {1777, "PSchraege4P"}, {8725, "PProjektion"}, {1203, "ProjVolumen"},
    {2921, "Packer"}, {1516, "StrichSonder"}, {1726, "SurfSpline"}, {1781, "RenderLicht"},
    {1703, "RasterCut"}, {3194, "PROJECTOEFFNEN"}, {3195, "PROJECTSPEICHERN"}, {3192, "PROJECTNeu"},
    {1335, "BlockZeile"}, {1778, "Scheitellinie"}, {3008, "FILTERHP"}, {3109, "FILTERHP"},
    {3026, "FilterDXF"}, {3104, "FilterDXF"}, {3002, "FilterLANG"}, {3003, "FilterLANG"},
    {3101, "FilterLANG"}, {3127, "FilterLANG"}, {3106, "FilterLANG"}, {3018, "Windows"},
    {3019, "MasterCam"}, {3125, "MasterCam"}, {3111, "FilterQuorvel"}, {3027, "MaschFraes"},
    {3028, "MaschFraes"}, {3107, "MaschFraes"}, {3112, "MaschFraes"}, {3029, "NillRitz"},
    {3129, "NillRitz"}, {3021, "Baublys"}, {3024, "Baublys"}, {3122, "Baublys"}, {3126, "Baublys"},
    {3128, "Baublys"}, {3118, "Kuhlmann"}, {3022, "Kuhlmann"}, {3117, "DATRON"}, {3102, "ADOBE"},
    {3006, "ADOBE"}, {3001, "AnwendungsDaten"}, {3116, "AnwendungsDaten"}, {3108, "DateiSpezial"},
    {3105, "DateiSpezial"}, {3124, "DateiSpezial"}, {3009, "DateiSpezial"}, {3023, "DateiSpezial"},
    {3016, "DateiSpezial"}, {3017, "DateiSpezial"}, {8974, "ZEICHENAUSWAHL2"},
    {8975, "ZEICHENAUSWAHL1"}, {50, "SCHRAUSS"}, {700, "Fraesweg"}, {1704, "Parameter"},
    {858, "Suchen"}, {707, "LiearVerl3D"}, {8986, "Kerning"}, {84, "VerschmelzICO"},
    {1771, "RasterCut"}, {1800, "FuellenJA"}, {8727, "ProjEZ"}, {8798, "Abrollen"}, {8797, "Abrollen"},
    {1773, "BAHNGLAE"}, {-643, "UmfPosit"}, {8978, "FontGravKorr"}, {1803, "RelKont"},
    {1804, "RelLayerEinf"}, {1709, "ReliefVolumen"}, {26, "SchiebeXY"}, {8805, "ClrDoppWeg"},
    {8984, "FontErzeugen"}, {8995, "TextHoehe"}, {1779, "Entformungss"}, {8217, "BAHNGLAE"},
    {1805, "Effekt3D"}, {1806, "GrenzeUnten"}, {3316, "MasterCamIcon"}, {3130, "FilterLANG"},
    {8796, "AbrollPolyRing"}, {3306, "IMPORT"}, {710, "LaserIco"}, {1807, "PPolyRad"},
    {3209, "Parameter"}, {3214, "AUSWAHL"}, {3210, "WerkzFEt"}, {3218, "Werkzeug"},
    {3211, "Spannmittel"}, {3224, "EXPORTFR"}, {3225, "EXPORTFR"}, {3223, "WerkzeugWechsel"},
    {3226, "GrafikAusgabe"}, {3227, "GrafikAusgabe"}, {3228, "TasteOberfl"}, {3208, "MaschFraes"},
    {644, "BAHNGLAE"}, {1097, "Diashow"}, {1096, "Diashow"}, {1808, "RichtFlaech"},
    {1809, "RelPolyAusgl"}, {1810, "RelKordel"}, {136, "LangLochKreisf"}, {1759, "RelEinzelSch"},
    {623, "AlleAbrunden"}, {85, "TANGENTEKONT"}, {1782, "Parameter"}, {3196, "EXPORTFR"},
    {3103, "FILTERHP"}, {1382, "IMPORT"}, {800, "BohrungRand"}, {801, "BohrungRand"}, {709, "SIGN"},
    {647, "_SortManuell"}, {648, "_NESTINGGESLAY"}, {661, "STRBREIT"}, {662, "_VERBINDMAN"},
    {711, "_VERSERTZRECHTS"}, {86, "_OpTrimmen"}, {1784, "_RFRDIAGNOSE"}, {9915, "_MEHRACHPROJ"},
    {8729, "_MEHRACHPROJ"}, {8730, "Parameter"}, {3232, "Printer16"}, {8850, "_MACHSXYZBC"},
    {87, "_UMKEHRSCHLIC"}, {37, "_NeuSchild"}, {1785, "LaserIco"}, {1302, "_TXZAUSBRUCH"},
    {604, "_3DEFFEKT"}, {9913, "SKALA"}, {1811, "_BallFlaeche1"}, {1812, "_RELLIN3D"},
    {6002, "AKTNAVIG"}, {3012, "OEFFNEN"}, {1319, "_AUTOSCHILDAUSW"}, {802, "_MultHeadDrill"},
    {8989, "_GRAFIKTOFONT"}, {8992, "_NAECHSTCHAR"}, {6003, "AKTNAVIG"}, {2023, "_TIEFESCHNEIDE"},
    {3312, "IMPORT"}, {713, "SIGN"}, {8790, "Projektionen"}, {3187, "_AUTOIMPORT"}, {1357, "SPIEGELN"},
    {6902, "_MarkeRec"}, {1813, "VERZERRENXYZ"}, {7911, "MenueRec"}, {3115, "LaserIco"},
    {1765, "_PHOTOCUTSCHRAFF"}, {6004, "AKTNAVIG"}, {3186, "_MEHRFACHEXPORT"}, {1815, "_RELKETTE"},
    {1816, "_RELMUSTERFL"}, {1002, "EXPGRAFI"}, {1003, "FrSpur"}, {1817, "_RELWEAVE"},
    {1818, "_RWEAVES1"}, {1819, "_RMUSTERLINE"}, {3133, "PixelBild"}, {1820, "_LEITKURVE"},
    {3134, "Printer16"}, {1821, "_SCULPING"}, {3030, "LOGO_VHF"}, {1095, "Parameter"},
    {3413, "OEFFNEN"}, {3414, "SPEICHE"}, {3420, "NEUGRAFMARKF2"}, {3401, "GRENZEN"}, {3402, "IMPORT"},
    {3404, "SCHIEBEXY"}, {3405, "KOPIEREN"}, {3407, "Reihe"}, {3406, "Loeschen"}, {3409, "SortUmkehr"},
    {3410, "Werkzeug"}, {3411, "GRAFIKNEU"}, {3421, "Eingabe"}, {3422, "Parameter"},
    {3417, "EXPORTFR"}, {3416, "ListeLayer"}, {3412, "ProjNormZoom"}, {3415, "_MEHRFACHEXPORT"},
    {3403, "PROJECTOEFFNEN"}, {41, "MarkSuch"}, {410, "EntMarkAlle"}, {411, "MarkPos"},
    {412, "MarkInLayer"}, {413, "_Wegeinfo"}, {414, "Ausschneiden"}, {415, "Kopieren_W"},
    {416, "Einfuegen"}, {417, "GRUPPIEREN"}, {418, "GRUPPIERAUFHEB"}, {3408, "IMPORT"},
    {3501, "OEFFNEN"}, {3502, "SPEICHE"}, {3503, "NEUGRAFMARKF2"}, {3504, "IMPORT"},
    {3505, "SCHIEBEXY"}, {3506, "KOPIEREN"}, {3508, "Loeschen"}, {3509, "ListeLayer"},
    {3507, "UmfDreh"}, {3510, "Parameter"}, {3511, "Parameter"}, {3513, "EXPORTFR"},
    {3514, "EXPORTFR"}, {3515, "_STEGOBJWAEHL"}, {3516, "_STEGEINGEBEN"}, {3517, "_STEGLOESCHEN"},
    {3518, "_HALTESTEGE"}, {3512, "_STEGABGEARB"}, {798, "Fraesweg"}, {797, "FrKorr2D"},
    {860, "Haltesteg"}, {3520, "IMPORT"}, {9949, "PaintObjekt"}, {9950, "PaintObjekt"},
    {8760, "_AKTNAVIG2"}, {8769, "Oeffnen"}, {8768, "_ZENTRIEREN"}, {8767, "BezugsPosXY"},
    {8766, "SCHIEBEXY"}, {8765, "MASS"}, {8763, "VerzerrProz"}, {8759, "ExportFr"},
    {8757, "ProjNormZoom"}, {8758, "ProjNZoom"}, {8762, "PProjektion"}, {1787, "_FRZEILABR"},
    {1788, "_FrParAbr"}, {3119, "_ROLANDDG"}, {8917, "ListeLayer"}, {1204, "ProjVolumen"},
    {3309, "IMPORT"}, {3311, "EXPGRAFI"}, {8795, "Projektionen"}, {7940, "_HELP_ANLEIT"},
    {1318, "_TYPENSCHILD"}, {1705, "Parameter"}, {796, "_PCNC_DREHM"}, {1790, "_KREUZSCHRAFFUR"},
    {1789, "_RELIEFFLUTEN"}, {803, "_RS_Strecke"}, {804, "_RS_Bohrzyklen"}, {1384, "SKALA"},
    {9927, "ExportFr"}, {805, "ZeBohrung"}, {7942, "_HELP_ANLEIT"}, {1791, "_KREUZSCHRAFFUR"},
    {1792, "_Grevalt"}, {1793, "_Grevalt"}, {3185, "EXPORTFR"}, {1901, "SkalierProz"},
    {1902, "VerzerrenXYZ"}, {1903, "Zauberstab"}, {1904, "RandAdd"}, {1701, "ReDo"},
    {1910, "_RCHaltesteg"}, {1911, "_RCClrHaltesteg"}, {1912, "TEXEDIT"}, {861, "Bohrung"},
    {1754, "RasterCut"}, {6005, "Relief"},
    // The table's three free places: exports that stand on a menu line and
    // had no picture.
    {3110, "FilterQuorvel"}, {3131, "FilterQuorvel"}, {3132, "FilterQuorvel"},
    // The view commands and the CAD parameters of the view menu, which had
    // no picture beside the others there: the pictures of the screen's
    // view buttons (the navigator the hand that moves the view).
    {1105, "GrafikNorm"}, {1106, "GrafikZoomM"}, {1107, "GRAFIKAUSW"}, {1111, "GRAFIKAlles"},
    {1102, "GrafikNeu"}, {1114, "GrafikZoomP"}, {1101, "HANDVERSCH"}, {1093, "Parameter"},
};
// Ties the list length to kCommandIconCount, so BuildCommandIconTable fills every slot of the
// array once and never writes past its end. Adding a pair means raising the count, or replacing an
// existing pair.
static_assert(std::size(kIconSeeds) == kCommandIconCount);

}  // namespace

// Copies the list slot by slot in list order, overwriting whatever the table held before; for
// example, slot 0 becomes code 3011 with keyword "OEFFNEN". List order matters because the lookup
// takes the first matching entry.
void BuildCommandIconTable(TCommandIconArray& table) {
  size_t i = 0;
  for (const TIconSeed& seed : kIconSeeds) table[i++] = {seed.code, seed.keyword};
}

// Scans linearly, so a lookup costs up to one comparison per entry. The keyword is cleared first,
// so an unknown code leaves it empty and the code unchanged. Stored codes are compared by absolute
// value and the given code as it is, so a negative code passed in never matches. Example: 68 finds
// -68 and yields "KOPIEREN", with the code turned to -68; 69 finds 69 and yields "LOESCHEN", with
// the code left at 69.
void CommandIconName(const TCommandIconArray& table, int16_t& code, std::string& keyword) {
  keyword.clear();
  for (const TCommandIcon& entry : table) {
    if (std::abs(int(entry.code)) != int(code)) continue;
    keyword = entry.keyword;
    // A negative stored code marks a command that needs a selection, so the sign handed back tells
    // the caller this.
    if (entry.code < 0) code = int16_t(-code);
    return;
  }
}

// Without a table, the keyword is cleared and the code left unchanged, the same result as an
// unknown code.
void CommandIconName(int16_t& code, std::string& keyword) {
  if (!CommandIconTable) {
    keyword.clear();
    return;
  }
  CommandIconName(*CommandIconTable, code, keyword);
}

}  // namespace ui
