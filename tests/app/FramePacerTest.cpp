#include <gtest/gtest.h>

#include "app/FramePacer.h"

namespace {

constexpr double F = FramePacer::kFrameSeconds;

// Without vsync, frames are due on a running deadline: a long frame is made up by the next
// short wait, and one far behind starts the deadline again from now instead of rushing.
TEST(FramePacer, PacesToARunningDeadline) {
  FramePacer p(false);
  EXPECT_DOUBLE_EQ(p.NextFrameAt(10.0), 10.0 + F);
  // This frame took longer than its share: the next is still due one frame after the last due.
  EXPECT_DOUBLE_EQ(p.NextFrameAt(10.0 + 1.5 * F), 10.0 + 2 * F);
  EXPECT_DOUBLE_EQ(p.NextFrameAt(10.0 + 2 * F), 10.0 + 3 * F);
  // A hitch of a second: no burst of frames to catch up.
  EXPECT_DOUBLE_EQ(p.NextFrameAt(11.5), 11.5 + F);
  p.Restart();
  EXPECT_DOUBLE_EQ(p.NextFrameAt(20.0), 20.0 + F);
}

// Where presenting waits for the display the loop goes straight on, until half a second of
// frames far shorter than a refresh shows that nothing waited; then the pacer takes over.
TEST(FramePacer, StopsTrustingAVsyncThatDoesNotWait) {
  FramePacer honest(true);
  double now = 0;
  for (int i = 0; i < 200; ++i, now += F) ASSERT_DOUBLE_EQ(honest.NextFrameAt(now), now);
  EXPECT_TRUE(honest.displayWaits());

  FramePacer liar(true);
  now = 0;
  int frame = 0;
  while (frame < 100 && liar.NextFrameAt(now) == now) ++frame, now += 0.001;
  EXPECT_FALSE(liar.displayWaits());
  EXPECT_TRUE(liar.distrustedVsync());
  EXPECT_EQ(frame, 30) << "distrusted at the 30th fast frame in a row";
  EXPECT_DOUBLE_EQ(liar.NextFrameAt(now + F), now + 2 * F);

  // A few fast frames among normal ones (a hiccup) are no proof.
  FramePacer hiccup(true);
  now = 0;
  for (int i = 0; i < 300; ++i) {
    hiccup.NextFrameAt(now);
    now += i % 20 < 10 ? 0.001 : F;
  }
  EXPECT_TRUE(hiccup.displayWaits());
}

}  // namespace
