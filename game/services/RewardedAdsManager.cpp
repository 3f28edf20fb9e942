#include "game/services/RewardedAdsManager.h"

#include "game/stage/textFunc.h"
#include "game/stores/AdsLearnNewSwim.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"

#ifndef EGGRACE_ADS_APP_KEY
#error "EGGRACE_ADS_APP_KEY is a build setting (CMake cache variable)"
#endif

namespace game {

const char* const RewardedAdsManager::APP_KEY = EGGRACE_ADS_APP_KEY;

void RewardedAdsManager::OnCreate() {
  engine::RewardedAds& ads = engine::Ads();
  ads.Initialize(APP_KEY, {"REWARDED_VIDEO"});
  engine::RewardedAds::Handlers h;
  h.unavailable = [this] { RewardedVideoOnAdUnavailable(); };
  h.showFailed = [this](const engine::RewardedAds::Error&, const engine::RewardedAds::AdInfo&) {
    RewardedVideoOnAdShowFailedEvent();
  };
  h.rewarded = [this](const engine::RewardedAds::Placement&, const engine::RewardedAds::AdInfo&) {
    RewardedVideoOnAdRewardedEvent();
  };
  ads.Subscribe(std::move(h));
  Instance = this;
}

void RewardedAdsManager::OnDestroy() {
  // Events after the scene is gone must not reach this manager (a newer manager keeps its own
  // subscription).
  if (Instance != this) return;
  engine::Ads().Subscribe({});
  Instance = nullptr;
}

void RewardedAdsManager::SetOnAds(bool on) {
  if (gameManager) gameManager->OnAds = on;
}

void RewardedAdsManager::ShowAds(bool _isSwimAd) {
  engine::Log::Debug(std::string("show ads (isSwimAd : ") + (_isSwimAd ? "True" : "False") + ")");
  // A second tap in the frame of the first finds the video already up: it would either show a
  // second one (a double reward) or fail and clear the ad flag while the first is playing.
  const int64_t frame = engine::Time().frameCount;
  if (requested_ && requestFrame_ == frame) return;
  isSwimAd = _isSwimAd;
  requested_ = true;
  requestFrame_ = frame;
  engine::RewardedAds& ads = engine::Ads();
  if (ads.IsRewardedVideoAvailable()) {
    SetOnAds(true);
    ads.ShowRewardedVideo();
  } else {
    engine::Log::Debug("ad failed : ! isRewardedVideoAvailable");
    AdFailed();
  }
}

void RewardedAdsManager::RewardedVideoOnAdRewardedEvent() {
  requested_ = false;
  if (isSwimAd) {
    if (adsLearnNewSwim) adsLearnNewSwim->AdsWatched();
  } else if (gameManager) {
    gameManager->Resume();
  }
  SetOnAds(false);
}

void RewardedAdsManager::RewardedVideoOnAdShowFailedEvent() {
  engine::Log::Debug("ad failed : RewardedVideoOnAdShowFailedEvent");
  AdFailed();
}

void RewardedAdsManager::RewardedVideoOnAdUnavailable() {
  engine::Log::Debug("ad failed : RewardedVideoOnAdUnavailable");
  AdFailed();
}

void RewardedAdsManager::AdFailed() {
  SetOnAds(false);
  engine::Log::Debug("ad failed");
  // A button that answers nothing reads as broken: say why on the screen that asked.
  if (!requested_) return;
  requested_ = false;
  engine::SceneObject* notice = isSwimAd ? swimNotice : reviveNotice;
  if (!notice) return;
  if (auto* l = notice->GetComponent<engine::TextLabel>())
    l->text = engine::Locale().GetLocalizedString("adsNoVideo");
  notice->SetActive(true);
  if (noticeShown_ && noticeShown_ != notice) noticeShown_->SetActive(false);
  noticeShown_ = notice;
  noticeLeft_ = kNoticeFrames;
}

void RewardedAdsManager::OnFrame() {
  if (noticeLeft_ <= 0) return;
  if (--noticeLeft_ == 0 && noticeShown_) {
    noticeShown_->SetActive(false);
    noticeShown_ = nullptr;
  }
}

void RewardedAdsManager::OnAppPause(bool paused) { engine::Ads().OnAppPause(paused); }

const engine::Description RewardedAdsManager::description{kTypeName, {
    engine::Field("gameManager", &RewardedAdsManager::gameManager),
    engine::Field("adsLearnNewSwim", &RewardedAdsManager::adsLearnNewSwim),
    engine::Field("swimNotice", &RewardedAdsManager::swimNotice),
    engine::Field("reviveNotice", &RewardedAdsManager::reviveNotice),
}};

}  // namespace game
