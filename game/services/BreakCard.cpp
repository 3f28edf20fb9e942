#include "game/services/BreakCard.h"

#include <cmath>
#include <memory>

#include "platform/core/NumberText.h"
#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiComponents.h"

namespace game {

namespace {
constexpr int kFramesPerSecond = 60;
constexpr int kTeasers = 3;
constexpr float kSwimmerY = 250;  // the swimmer's place in prefabs/break_card.json, which it bobs about

int nextTeaser = 0;

std::string Text(const std::string& key) { return engine::Locale().GetLocalizedString(key); }
}  // namespace

BreakCard* BreakCard::Open(engine::Scene& s, const engine::BreakCardAds::Card& card) {
  engine::SceneObject* root = engine::SceneFiles::CopyPrefab(s, "break_card");
  root->SetName("BreakCard");
  // The service opens the card between frames: it is on screen and counting in the coming one.
  s.JoinNow(root);
  auto* c = root->GetComponent<BreakCard>();
  c->report_ = card.ended;
  c->framesLeft = card.countdownFrames;
  c->closeInFrames = card.closeAfterFrames;
  if (c->teaser) c->teaser->text = Text("breakTeaser_" + engine::IntText(nextTeaser++ % kTeasers));
  return c;
}

void BreakCard::OnFrame() {
  if (ended_) return;
  ++frame_;
  if (swimmer) swimmer->rect.y = kSwimmerY + 18 * std::sin(static_cast<float>(frame_) * 0.12f);
  if (closeInFrames > 0 && frame_ >= closeInFrames) {
    End(false);
    return;
  }
  const int seconds = (framesLeft + kFramesPerSecond - 1) / kFramesPerSecond;
  if (countdown) countdown->text = Text("breakCountdownPre") + engine::IntText(seconds) + Text("breakCountdownPost");
  if (--framesLeft <= 0) End(true);
}

void BreakCard::Close() {
  if (!ended_) End(false);
}

void BreakCard::End(bool rewarded) {
  ended_ = true;
  if (report_) report_(rewarded);
  if (!object().destroyed()) scene().Destroy(&object());
}

void BreakCard::OnDestroy() {
  // Gone with its scene before its end: closed early.
  if (ended_) return;
  ended_ = true;
  if (report_) report_(false);
}

const engine::Description BreakCard::description{kTypeName, {
    engine::Field("countdown", &BreakCard::countdown),
    engine::Field("teaser", &BreakCard::teaser),
    engine::Field("swimmer", &BreakCard::swimmer),
    engine::Bind("Close", &BreakCard::Close),
}};

engine::BreakCardAds& InstallBreakCardAds(engine::Engine& e, bool enabled, int countdownFrames) {
  // The card is a prefab of these types, whatever the scenes of the run register.
  engine::RegisterUiComponents();
  engine::ComponentTypes::Register<BreakCard>();
  auto post = [&e](std::function<void()> fn) { e.Post(std::move(fn)); };
  auto ads = std::make_unique<engine::BreakCardAds>(post, countdownFrames);
  engine::BreakCardAds& provider = *ads;
  provider.enabled = enabled;
  provider.open = [&e](const engine::BreakCardAds::Card& card) { BreakCard::Open(e.scene(), card); };
  e.SetAds(std::move(ads));
  return provider;
}

}  // namespace game
