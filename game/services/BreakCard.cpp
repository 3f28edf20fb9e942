#include "game/services/BreakCard.h"

#include <cmath>
#include <memory>

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {
constexpr int kFramesPerSecond = 60;
constexpr int kTeasers = 3;
constexpr float kSwimmerY = 250;
// The card's panel in canvas units (1080 x 1920); the sprite's title band is y 16..200.
constexpr engine::Rect kPanel{90, 420, 900, 1080};

int nextTeaser = 0;

std::string Text(const std::string& key) { return engine::Locale().GetLocalizedString(key); }

engine::SceneObject* Child(engine::Scene& s, const std::string& name, engine::SceneObject* parent, const engine::Rect& r) {
  engine::SceneObject* o = s.Create(name, parent);
  o->rect = r;
  return o;
}

engine::Image* AddImage(engine::SceneObject* o, const std::string& sprite, const engine::Color& c) {
  auto* img = o->AddComponent<engine::Image>();
  img->sprite = sprite;
  img->color = c;
  return img;
}

engine::TextLabel* AddText(engine::SceneObject* o, const std::string& text, float size, const engine::Color& c,
                           bool bold, bool wrap) {
  auto* l = o->AddComponent<engine::TextLabel>();
  l->text = text;
  l->fontSize = size;
  l->minFontSize = size * 0.5f;
  l->color = c;
  l->bold = bold;
  l->wrap = wrap;
  l->halign = engine::HAlign::Center;
  return l;
}
}  // namespace

BreakCard* BreakCard::Open(engine::Scene& s, const engine::BreakCardAds::Card& card) {
  const engine::Color white{1, 1, 1, 1};
  engine::SceneObject* root = s.Create("BreakCard");
  root->rect = {0, 0, engine::kCanvasWidth, engine::kCanvasHeight};
  root->AddComponent<engine::Canvas>()->sortingOrder = 1000;  // over every panel of the game
  // On top of the panel stack: only the card takes input, and the back key skips it.
  auto* stack = root->AddComponent<engine::Panel>();
  stack->dimColor = {0, 0, 0, 0};  // the card draws its own
  stack->staysOnTop = true;       // a panel opened meanwhile (death) waits beneath it
  stack->closeHandler.push_back({root, "BreakCard", "Close", 0});
  auto* dim = AddImage(Child(s, "breakDim", root, root->rect), "ui_dim", {0.02f, 0.05f, 0.12f, 0.86f});
  dim->blocksRaycasts = true;
  engine::SceneObject* panel = Child(s, "breakPanel", root, kPanel);
  AddImage(panel, "break_card", white)->blocksRaycasts = true;
  AddText(Child(s, "breakTitle", panel, {60, 60, 780, 110}), Text("breakTitle"), 72, white, true, false);
  engine::SceneObject* swimmer = Child(s, "breakSwimmer", panel, {270, kSwimmerY, 360, 150});
  AddImage(swimmer, "swim_style9_0", white)->preserveAspect = true;
  const std::string teaser = Text("breakTeaser_" + engine::IntText(nextTeaser++ % kTeasers));
  AddText(Child(s, "breakTeaser", panel, {70, 460, 760, 300}), teaser, 46, {0.93f, 0.97f, 1, 1}, false, true);
  engine::TextLabel* countdown =
      AddText(Child(s, "breakCountdown", panel, {70, 790, 760, 90}), "", 54, {1, 0.92f, 0.35f, 1}, true, false);
  engine::SceneObject* close = Child(s, "breakCloseButton", panel, {210, 910, 480, 120});
  AddImage(close, "ui_button", white);
  close->AddComponent<engine::Button>()->onClick.push_back({root, "BreakCard", "Close", 0});
  AddText(Child(s, "breakCloseText", close, {20, 8, 440, 86}), Text("breakClose"), 36, {0.1f, 0.14f, 0.28f, 1}, true,
          false);

  auto* c = root->AddComponent<BreakCard>();
  c->report_ = card.ended;
  c->framesLeft = card.countdownFrames;
  c->closeInFrames = card.closeAfterFrames;
  c->countdown = countdown;
  c->swimmer = swimmer;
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
    engine::Bind("Close", &BreakCard::Close),
}};

engine::BreakCardAds& InstallBreakCardAds(engine::Engine& e, bool enabled, int countdownFrames) {
  auto post = [&e](std::function<void()> fn) { e.Post(std::move(fn)); };
  auto ads = std::make_unique<engine::BreakCardAds>(post, countdownFrames);
  engine::BreakCardAds& provider = *ads;
  provider.enabled = enabled;
  provider.open = [&e](const engine::BreakCardAds::Card& card) { BreakCard::Open(e.scene(), card); };
  e.SetAds(std::move(ads));
  return provider;
}

}  // namespace game
