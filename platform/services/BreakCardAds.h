#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/LocalServices.h"

namespace engine {

// The desktop's rewarded video: there is no ad network here, so a "video" is a short break
// in the game, a card over the screen with a countdown, which the game itself shows (`open`).
// When the countdown ends the card reports a reward and closes; closed early (its close
// button, the back key, its scene going away) it reports nothing, as a real video closed
// before its end does. Every outcome reaches the game as an event between frames.
class BreakCardAds : public RewardedAds {
 public:
  // How the next show ends. After each show it is Reward again.
  enum class Ending { Reward, Unavailable, Fail, Close };
  // What the card is asked to do: count `countdownFrames` frames of real time (unscaled),
  // or close by itself after `closeAfterFrames` (> 0) without reward. The card reports its
  // end through `ended`, exactly once; a provider that is gone by then hears nothing.
  struct Card {
    int countdownFrames = 0;
    int closeAfterFrames = 0;
    std::function<void(bool rewarded)> ended;
  };

  BreakCardAds(PostToMainThread post, int countdownFrames);

  void Initialize(const std::string& key, const std::vector<std::string>& adUnits) override;
  void Subscribe(Handlers handlers) override { handlers_ = std::move(handlers); }
  bool IsRewardedVideoAvailable() const override { return enabled && !showing_; }
  void ShowRewardedVideo() override;
  void OnAppPause(bool paused) override { this->paused = paused; }

  // Shows the card (between frames); the card then calls its `ended` exactly once.
  std::function<void(const Card&)> open;

  // false: no video is ever available (--ads none).
  bool enabled = true;
  Ending nextEnding = Ending::Reward;
  int countdownFrames;
  // A scripted early close comes this many frames after the card appears.
  int closeAfterFrames = 30;
  bool paused = false;
  std::string appKey;
  int shows = 0;
  bool showing() const { return showing_; }
  void CardEnded(bool rewarded);

  static bool ParseEnding(const std::string& word, Ending& out);

 private:
  PostToMainThread post_;
  Handlers handlers_;
  bool showing_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>();  // its cards' link to it
};

}  // namespace engine
