#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/services/LocalServices.h"

namespace engine {

class BreakCard;
class TextLabel;

// The desktop's rewarded video: there is no ad network here, so a "video" is a short in-game
// break, a full-screen card over the game with a little animation, a teaser line and a
// countdown. When the countdown ends the reward is paid and the card closes; its close button
// ends it early with no reward and no event (as a real video closed early does). Every
// outcome reaches the game as an event between frames.
class BreakCardAds : public RewardedAds {
 public:
  // How the next show ends. After each show it is Reward again.
  enum class Ending { Reward, Unavailable, Fail, Close };

  // What the card shows: sprite names and the keys of its texts in the string table "UI".
  struct Content {
    std::string cardSprite, dimSprite, swimmerSprite, closeSprite;
    std::string titleKey, countdownPreKey, countdownPostKey, closeKey;
    std::vector<std::string> teaserKeys;
  };

  // countdownFrames: frames of real time (unscaled) the card stays before it pays out.
  BreakCardAds(PostToMainThread post, Content content, int countdownFrames);
  ~BreakCardAds() override;

  void Initialize(const std::string& key, const std::vector<std::string>& adUnits) override;
  void Subscribe(Handlers handlers) override { handlers_ = std::move(handlers); }
  bool IsRewardedVideoAvailable() const override { return enabled && !showing(); }
  void ShowRewardedVideo() override;
  void OnAppPause(bool paused) override { this->paused = paused; }

  // false: "no video available" (--ads none).
  bool enabled = true;
  Ending nextEnding = Ending::Reward;
  // A scripted early close happens this many frames after the card appears.
  int closeAfterFrames = 30;
  int countdownFrames;
  bool paused = false;
  std::string appKey;
  int shows = 0;

  bool showing() const { return card_ != nullptr || cardPending_; }
  static bool ParseEnding(const std::string& word, Ending& out);

 private:
  friend class BreakCard;
  // The card reports its end: paid out (rewarded) or closed early.
  void CardEnded(BreakCard* card, bool rewarded);
  void OpenCard(Ending ending);

  PostToMainThread post_;
  Content content_;
  Handlers handlers_;
  BreakCard* card_ = nullptr;
  bool cardPending_ = false;
  int teaser_ = 0;
};

// The break card on screen: counts down in unscaled frames (it runs while the game is paused)
// and closes itself.
class BreakCard : public Component {
  ENGINE_COMPONENT(BreakCard)
 public:
  BreakCardAds* provider = nullptr;
  int framesLeft = 0;
  int closeInFrames = -1;  // > 0: a scripted early close
  TextLabel* countdown = nullptr;
  SceneObject* swimmer = nullptr;
  std::string countdownPre, countdownPost;

  void Close();
  void OnFrame() override;
  void OnDestroy() override;
  const HandlerTable* Handlers() const override;

 private:
  void End(bool rewarded);
  void ShowCountdown();
  bool ended_ = false;
  int frame_ = 0;
};

}  // namespace engine
