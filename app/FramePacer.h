#pragma once

// When the desktop loop's next frame is due. Where presenting waits for the display (vsync),
// the loop goes straight on; otherwise frames are due every 1/60 s from a running deadline,
// so that a short frame makes up for a long one and the rate stays steady. Some drivers
// promise vsync and do not wait: half a second of frames well under a refresh means nothing
// waited, and the pacer keeps the deadline from then on. Times are seconds on one steady clock.
class FramePacer {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  explicit FramePacer(bool displayWaits) : displayWaits_(displayWaits) {}

  // Called when a frame has been presented at `now`: the time to wait until (`now` or earlier:
  // go on at once).
  double NextFrameAt(double now) {
    if (displayWaits_) {
      if (lastFrame_ >= 0) {
        fastFrames_ = now - lastFrame_ < kFrameSeconds * 0.75 ? fastFrames_ + 1 : 0;
        if (fastFrames_ >= kFastFramesToDistrust) {
          displayWaits_ = false;
          distrusted_ = true;
          deadline_ = -1;
        }
      }
      lastFrame_ = now;
      if (displayWaits_) return now;
    }
    // Far behind (a hitch, the debugger): start again from now rather than rushing.
    if (deadline_ < 0 || now - deadline_ > kFrameSeconds * 4) deadline_ = now;
    deadline_ += kFrameSeconds;
    return deadline_;
  }

  // Back from a pause (the app in the background): the deadline and the vsync watch start
  // again.
  void Restart() {
    deadline_ = lastFrame_ = -1;
    fastFrames_ = 0;
  }

  bool displayWaits() const { return displayWaits_; }
  // True once vsync was found not to wait (for a log line).
  bool distrustedVsync() const { return distrusted_; }

 private:
  static constexpr int kFastFramesToDistrust = 30;
  bool displayWaits_;
  bool distrusted_ = false;
  double lastFrame_ = -1;
  double deadline_ = -1;
  int fastFrames_ = 0;
};
