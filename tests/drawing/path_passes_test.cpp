// Every pass on a file it cannot read whole (it cannot be opened, or the
// read comes back short) changes no file and leaves a code pending.
#include <cerrno>
#include <functional>

#include "drawing/arc_fitting.hpp"
#include "drawing/contour_joining.hpp"
#include "drawing/contour_order.hpp"
#include "drawing/curve_passes.hpp"
#include "drawing/hatching.hpp"
#include "drawing/path_clipping.hpp"
#include "drawing/path_finish.hpp"
#include "drawing/profile_table.hpp"
#include "path_pass_fixture.hpp"

namespace {

using namespace path_test;

using PathPasses = PathPassTest;

// Each pass runs twice, once with the open failing and once with the read failing. After each run,
// both the input and a prepared output file must keep their bytes, core::IoErrorCode must be
// nonzero, and the folder must hold no name containing ".~tmp".
TEST_F(PathPasses, AFailedReadChangesNoFileAndLeavesACode) {
  using Pass = std::function<void(const std::string& in, const std::string& out)>;
  // A case with twoD set gets a 2D record file, "in.V2R" written by Write2D, instead of the 3D
  // "in.tmp".
  struct Case {
    const char* name;
    Pass run;
    bool twoD = false;
  };
  const Case cases[] = {
      {"SnapVectorFileToGrid", [](auto& in, auto&) { drawing::SnapVectorFileToGrid(in, 0, 0.001f); }},
      {"FinishToolPathFile", [](auto& in, auto& out) { drawing::FinishToolPathFile(in, out, 0, 0.5f, 0.01f, 1000); }},
      {"FitArcsInVectorFile", [](auto& in, auto& out) { drawing::FitArcsInVectorFile(in, out, 0, 0.5f, 0.01f, 1e3f); }},
      {"ThinVectorFile3D", [](auto& in, auto&) { drawing::ThinVectorFile3D(in, 0.1f); }},
      {"ReverseVectorFilePath", [](auto& in, auto&) { drawing::ReverseVectorFilePath(in); }},
      {"ReverseContourDirections", [](auto& in, auto&) { drawing::ReverseContourDirections(in, -1); }},
      {"OrientContours", [](auto& in, auto& out) { drawing::OrientContours(in, out, 1, 0, 0); }},
      {"JoinOpenContours", [](auto& in, auto&) { drawing::JoinOpenContours(in); }},
      {"JoinContoursPass", [](auto& in, auto& out) { int32_t n; drawing::JoinContoursPass(in, out, 1, 0.1f, n, 0); }},
      {"SplitClosedAndOpenContours", [](auto& in, auto& out) { drawing::SplitClosedAndOpenContours(in, out, out, 0); }},
      {"RoundVectorFileCorners", [](auto& in, auto& out) { drawing::RoundVectorFileCorners(in, out, 0, 1.0f); }},
      {"RecogniseCirclesInVectorFile", [](auto& in, auto&) { drawing::RecogniseCirclesInVectorFile(in, 0.01f); }},
      {"ArcsToBezierInVectorFile", [](auto& in, auto&) { drawing::ArcsToBezierInVectorFile(in); }},
      {"ClipVectorFile", [](auto& in, auto& out) { drawing::ClipVectorFile(in, out, 0, -1, -1, 1, 1, 0, 0); }},
      {"RemoveEmptyObjects", [](auto& in, auto&) { drawing::RemoveEmptyObjects(in); }},
      {"HatchArea", [](auto& in, auto& out) {
         // HatchArea also reports its outcome through error, so the check below adds kHatchNoData
         // to the file checks that follow the run.
         drawing::THatchParams p{};
         p.spacing = 0.5f, p.boxFromData = 1, p.angle = 0.3f;
         uint8_t error = 0;
         drawing::HatchArea(in, out, -1, p, error);
         EXPECT_EQ(error, drawing::kHatchNoData);
       }, true},
      {"Expand2DRecordFile", [](auto& in, auto& out) { drawing::Expand2DRecordFile(in, out, true); }, true},
      {"LoadProfileTable", [](auto& in, auto&) {
         // The heights table lives in a unique_ptr owned by the lambda and is freed when the call
         // returns.
         auto heights = std::make_unique<drawing::TProfileHeights>();
         float length, step, end;
         drawing::LoadProfileTable(in, *heights, length, step, end);
       }, true},
  };
  // The same fixed input is written before every 3D case, so inBytes compares each run against
  // identical bytes.
  const Records square = {P(1, 0, 0), P(11, 0, 0), P(10, 5, 0), P(10, 5, 5), P(10, 0, 0.002f), P(11, 9, 9),
                          P(10, 9, 9), P(13, 1, 0, 3.14f), P(10, 7, 9), P(9, 0, 0)};
  const Records2D square2D = {P2(11, 0, 0), P2(10, 5, 0), P2(10, 5, 5), P2(10, 0, 0)};
  for (const core::FaultPoint fault : {core::FaultPoint::Open, core::FaultPoint::Read}) {
    for (const Case& c : cases) {
      const std::string in = c.twoD ? "in.V2R" : "in.tmp";
      if (c.twoD) Write2D(in, square2D);
      else Write(in, square);
      // out.tmp gets one record before each case; a pass that created, truncated or wrote its
      // output would change outBytes.
      Write("out.tmp", {P(11, 3, 3)});
      const std::string inBytes = Bytes(in), outBytes = Bytes("out.tmp");
      // Cleared first so a code left by an earlier case cannot satisfy the check below.
      core::IoErrorCode = 0;
      core::InjectFileFault(fault, EIO);
      c.run(Path(in), Path("out.tmp"));
      // The fault is switched off before the checks, so Bytes() and the directory scan read
      // normally.
      core::InjectFileFault(core::FaultPoint::None, 0);
      const char* what = fault == core::FaultPoint::Open ? " (open)" : " (read)";
      EXPECT_EQ(Bytes(in), inBytes) << c.name << what;
      EXPECT_EQ(Bytes("out.tmp"), outBytes) << c.name << what;
      EXPECT_NE(core::IoErrorCode, 0) << c.name << what;
      // A leftover ".~tmp" name would mean a pass started an intermediate file and did not remove
      // it after the failure.
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".~tmp"), std::string::npos) << c.name << what;
    }
  }
}

}  // namespace
