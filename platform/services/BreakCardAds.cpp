#include "platform/services/BreakCardAds.h"

namespace engine {

BreakCardAds::BreakCardAds(PostToMainThread post, int frames) : countdownFrames(frames), post_(std::move(post)) {}

bool BreakCardAds::ParseEnding(const std::string& word, Ending& out) {
  if (word == "reward") out = Ending::Reward;
  else if (word == "unavailable") out = Ending::Unavailable;
  else if (word == "fail") out = Ending::Fail;
  else if (word == "close") out = Ending::Close;
  else return false;
  return true;
}

void BreakCardAds::Initialize(const std::string& key, const std::vector<std::string>&) { appKey = key; }

void BreakCardAds::ShowRewardedVideo() {
  ++shows;
  Ending ending = enabled ? nextEnding : Ending::Unavailable;
  nextEnding = Ending::Reward;
  if (showing_) return;  // one video at a time; the one on screen ends as it will
  if (ending == Ending::Reward || ending == Ending::Close) {
    if (!open) ending = Ending::Fail;  // nothing can show the card
  }
  switch (ending) {
    case Ending::Unavailable:
      post_([this] {
        if (handlers_.unavailable) handlers_.unavailable();
      });
      return;
    case Ending::Fail:
      post_([this] {
        if (handlers_.showFailed) handlers_.showFailed(Error{1, "the break card could not be shown"}, AdInfo{"local"});
      });
      return;
    case Ending::Reward:
    case Ending::Close:
      showing_ = true;
      Card card{countdownFrames, ending == Ending::Close ? closeAfterFrames : 0,
                [this, alive = std::weak_ptr<int>(alive_)](bool rewarded) {
                  if (!alive.expired()) CardEnded(rewarded);
                }};
      // The card comes up between frames, like every other outcome of the service.
      post_([this, card] {
        if (open) open(card);
      });
      return;
  }
}

void BreakCardAds::CardEnded(bool rewarded) {
  if (!showing_) return;
  showing_ = false;
  if (!rewarded) return;  // closed early: no event
  post_([this] {
    if (handlers_.rewarded) handlers_.rewarded(Placement{"DefaultRewardedVideo"}, AdInfo{"local"});
  });
}

}  // namespace engine
