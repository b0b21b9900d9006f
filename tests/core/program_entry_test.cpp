#include <gtest/gtest.h>

#include "core/input_polling.hpp"
#include "core/program_entry.hpp"
#include "platform/backend.hpp"

namespace {

TEST(StartPause, AKeyEndsItAndIsConsumed) {
  platform::SetHost(platform::CreateHeadlessBackend(640, 480, "wait 300\nkey a\nwait 100000\n"));
  core::ResetInputState();
  core::StartPause();
  EXPECT_EQ(core::KeyBufferCount, 0);
  const uint32_t t = platform::Host().TickCount();
  EXPECT_GE(t, 300u);
  EXPECT_LT(t, 1000u);
}

TEST(StartPause, WithoutInputItLastsAboutTwoSeconds) {
  platform::SetHost(platform::CreateHeadlessBackend(640, 480, "wait 100000\n"));
  core::ResetInputState();
  core::StartPause();
  const uint32_t t = platform::Host().TickCount();
  EXPECT_GE(t, 2020u);
  EXPECT_LT(t, 2400u);
}

}  // namespace
