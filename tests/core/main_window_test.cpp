#include "core/main_window.hpp"

#include <gtest/gtest.h>

#include "core/base_drawing.hpp"
#include "platform/backend.hpp"
#include "platform/canvas.hpp"

namespace {

// The screen's canvas belongs to the backend's screen: a backend put in its
// place drops it, so that nothing draws on the screen that went with the
// old one, and the next acquire draws on the new screen.
TEST(MainWindow, AnotherBackendDropsTheScreenCanvas) {
  platform::SetHost(platform::CreateHeadlessBackend(320, 200, "wait 100000\n"));
  core::ResetMainWindowState();
  core::AcquireScreenDC();
  ASSERT_NE(core::DrawDC, nullptr);
  platform::SetHost(platform::CreateHeadlessBackend(640, 480, "wait 100000\n"));
  EXPECT_EQ(core::DrawDC, nullptr);
  core::DrawTextXY(10, 20, "Text");  // with no canvas: nothing drawn, nothing touched
  core::AcquireScreenDC();
  ASSERT_NE(core::DrawDC, nullptr);
  EXPECT_EQ(&core::DrawDC->Target(), &platform::Host().Screen());
  core::ResetMainWindowState();
}

}  // namespace
