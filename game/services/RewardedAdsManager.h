#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class SceneObject;
}

namespace game {

class textFunc;
class AdsLearnNewSwim;

// The game's only user of the rewarded-video service. It shows a video on request and grants
// one of two rewards when the viewer has earned it: a revive (textFunc.Resume) or the offered
// swim style (AdsLearnNewSwim.AdsWatched). textFunc.OnAds stays set while a video is up.
class RewardedAdsManager : public engine::Component {
  ENGINE_COMPONENT(RewardedAdsManager)
 public:
  static inline RewardedAdsManager* Instance = nullptr;
  // The application key given by the build (EGGRACE_ADS_APP_KEY).
  static const char* const APP_KEY;
  // How long a "no video" notice stays up, in frames.
  static constexpr int kNoticeFrames = 150;

  textFunc* gameManager = nullptr;
  AdsLearnNewSwim* adsLearnNewSwim = nullptr;
  bool isSwimAd = false;
  // Where a failed request is explained to the player: the offer panel's notice for a swim
  // ad, the death panel's for a revive. Objects with a text label; hidden again after a while.
  engine::SceneObject* swimNotice = nullptr;
  engine::SceneObject* reviveNotice = nullptr;

  void ShowAds(bool _isSwimAd);
  void RewardedVideoOnAdRewardedEvent();
  void RewardedVideoOnAdShowFailedEvent();
  void RewardedVideoOnAdUnavailable();

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;
  void OnAppPause(bool paused) override;

 private:
  void AdFailed();
  void SetOnAds(bool on);
  // A request is waiting for its outcome (the notice is only for a request of the player's).
  bool requested_ = false;
  int64_t requestFrame_ = -1;  // the frame of the latest request
  int noticeLeft_ = 0;
  engine::SceneObject* noticeShown_ = nullptr;
};

}  // namespace game
