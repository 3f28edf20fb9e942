#include "game/stores/AdsLearnNewSwim.h"

#include "game/stage/RaceText.h"
#include "game/stage/textFunc.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animator.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {
void SetText(engine::SceneObject* o, const std::string& text) {
  if (!o) return;
  if (auto* l = o->GetComponent<engine::TextLabel>()) l->text = text;
}
}  // namespace

std::string AdsLearnNewSwim::SwimSpeed() const { return engine::Locale().GetLocalizedString("SwimSpeed"); }

void AdsLearnNewSwim::LoadInfo(int i) {
  if (i < 0 || i >= swimStore::kStyles) return;
  if (textFunc) textFunc->OnAds = true;
  currentIdx = i;
  if (Img)
    if (auto* a = Img->GetComponent<engine::Animator>()) a->SetInteger("state", i + 1);
  if (swim) {
    SetText(Title, swim->GetStoreName(i));
    SetText(Description, swim->GetStoreInfo(i));
  }
  // What the video gives: the multiplier the store's header shows right after it.
  SetText(Speed, FormatText("SwimSpeedFormat", {SwimSpeed(), engine::DecimalText(swimStore::MultiplierAfterVideo(i))}));
}

void AdsLearnNewSwim::WatchAds() {
  if (textFunc) textFunc->ShowSwimAds();
}

void AdsLearnNewSwim::ExitAdsPanel() {
  if (textFunc) textFunc->OnAds = false;
  object().SetActive(false);
}

void AdsLearnNewSwim::AdsWatched() {
  engine::Log::Debug("ads swim watched");
  if (textFunc) textFunc->OnAds = false;
  // Revealed and its first level bought, for no points.
  if (swim) {
    swim->SwimPurchased(currentIdx);
    swim->SwimPurchased(currentIdx);
  }
  // Saving stops at death; the video is watched, so its reward is written at once.
  if (textFunc && textFunc::dead) textFunc->SaveSwimStyles();
  object().SetActive(false);
}

void AdsLearnNewSwim::OnFirstFrame() { object().SetActive(false); }

const engine::Description AdsLearnNewSwim::description{kTypeName, {
    engine::Field("swim", &AdsLearnNewSwim::swim),
    engine::Field("textFunc", &AdsLearnNewSwim::textFunc),
    engine::Field("Img", &AdsLearnNewSwim::Img),
    engine::Field("Title", &AdsLearnNewSwim::Title),
    engine::Field("Description", &AdsLearnNewSwim::Description),
    engine::Field("Speed", &AdsLearnNewSwim::Speed),
    engine::Bind("LoadInfo", &AdsLearnNewSwim::LoadInfo),
    engine::Bind("WatchAds", &AdsLearnNewSwim::WatchAds),
    engine::Bind("ExitAdsPanel", &AdsLearnNewSwim::ExitAdsPanel),
    engine::Bind("AdsWatched", &AdsLearnNewSwim::AdsWatched),
}};

}  // namespace game
