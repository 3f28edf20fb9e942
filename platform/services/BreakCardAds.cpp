#include "platform/services/BreakCardAds.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace engine {

namespace {
constexpr int kFramesPerSecond = 60;
// Card layout in canvas units (1080 x 1920).
constexpr Rect kPanel{90, 420, 900, 1080};

SceneObject* UiChild(Scene& s, const std::string& name, SceneObject* parent, const Rect& r) {
  SceneObject* o = s.Create(name, parent);
  o->rect = r;
  return o;
}

TextLabel* AddText(SceneObject* o, const std::string& text, float size, const Color& c, bool bold) {
  auto* l = o->AddComponent<TextLabel>();
  l->text = text;
  l->fontSize = size;
  l->minFontSize = size * 0.5f;
  l->color = c;
  l->bold = bold;
  l->halign = HAlign::Center;
  return l;
}
}  // namespace

BreakCardAds::BreakCardAds(PostToMainThread post, Content content, int frames)
    : countdownFrames(frames), post_(std::move(post)), content_(std::move(content)) {}

BreakCardAds::~BreakCardAds() {
  if (card_) card_->provider = nullptr;
}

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
  if (showing()) return;  // one video at a time; the one on screen ends as it will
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
      // The card is built between frames, like every other outcome of the service.
      cardPending_ = true;
      post_([this, ending] { OpenCard(ending); });
      return;
  }
}

void BreakCardAds::OpenCard(Ending ending) {
  cardPending_ = false;
  Scene& s = CurrentScene();
  const Content& c = content_;
  auto text = [](const std::string& key) { return key.empty() ? std::string() : Locale().GetLocalizedString(key); };

  SceneObject* root = s.Create("BreakCard");
  root->rect = {0, 0, kCanvasWidth, kCanvasHeight};
  root->AddComponent<Canvas>()->sortingOrder = 1000;  // over every panel of the game
  auto* dim = UiChild(s, "breakDim", root, {0, 0, kCanvasWidth, kCanvasHeight})->AddComponent<Image>();
  dim->sprite = c.dimSprite;
  dim->color = {0.02f, 0.05f, 0.12f, 0.86f};
  dim->blocksRaycasts = true;
  SceneObject* panel = UiChild(s, "breakPanel", root, kPanel);
  auto* face = panel->AddComponent<Image>();
  face->sprite = c.cardSprite;
  face->color = {1, 1, 1, 1};
  face->blocksRaycasts = true;
  AddText(UiChild(s, "breakTitle", panel, {60, 70, 780, 110}), text(c.titleKey), 72, {1, 1, 1, 1}, true)->wrap = false;
  SceneObject* swimmer = UiChild(s, "breakSwimmer", panel, {330, 250, 240, 120});
  auto* swimmerImage = swimmer->AddComponent<Image>();
  swimmerImage->sprite = c.swimmerSprite;
  swimmerImage->color = {1, 1, 1, 1};
  swimmerImage->preserveAspect = true;
  std::string teaser;
  if (!c.teaserKeys.empty()) teaser = text(c.teaserKeys[static_cast<size_t>(teaser_++) % c.teaserKeys.size()]);
  AddText(UiChild(s, "breakTeaser", panel, {70, 470, 760, 300}), teaser, 46, {0.93f, 0.97f, 1, 1}, false);
  TextLabel* countdown =
      AddText(UiChild(s, "breakCountdown", panel, {70, 800, 760, 90}), "", 52, {1, 0.92f, 0.35f, 1}, true);
  SceneObject* close = UiChild(s, "breakCloseButton", panel, {230, 920, 440, 110});
  auto* closeImage = close->AddComponent<Image>();
  closeImage->sprite = c.closeSprite;
  closeImage->color = {1, 1, 1, 1};
  auto* button = close->AddComponent<Button>();
  button->onClick.push_back({root, "BreakCard", "Close", 0});
  AddText(UiChild(s, "breakCloseText", close, {20, 10, 400, 80}), text(c.closeKey), 36, {0.1f, 0.14f, 0.28f, 1}, true)
      ->wrap = false;

  auto* card = root->AddComponent<BreakCard>();
  card->provider = this;
  card->framesLeft = countdownFrames;
  card->closeInFrames = ending == Ending::Close ? closeAfterFrames : -1;
  card->countdown = countdown;
  card->swimmer = swimmer;
  card->countdownPre = text(c.countdownPreKey);
  card->countdownPost = text(c.countdownPostKey);
  card_ = card;
}

void BreakCardAds::CardEnded(BreakCard* card, bool rewarded) {
  if (card != card_) return;
  card_ = nullptr;
  if (!rewarded) return;  // closed early: no event, like a video closed before its end
  post_([this] {
    if (handlers_.rewarded) handlers_.rewarded(Placement{"DefaultRewardedVideo"}, AdInfo{"local"});
  });
}

void BreakCard::ShowCountdown() {
  const int seconds = (framesLeft + kFramesPerSecond - 1) / kFramesPerSecond;
  if (countdown) countdown->text = countdownPre + IntText(seconds) + countdownPost;
}

void BreakCard::OnFrame() {
  if (ended_) return;
  ++frame_;
  // The swimmer bobs along while the break lasts.
  if (swimmer) swimmer->rect.y = 250 + 18 * std::sin(static_cast<float>(frame_) * 0.12f);
  if (closeInFrames > 0 && frame_ >= closeInFrames) {
    End(false);
    return;
  }
  ShowCountdown();
  if (--framesLeft <= 0) End(true);
}

void BreakCard::Close() {
  if (!ended_) End(false);
}

void BreakCard::End(bool rewarded) {
  ended_ = true;
  if (provider) provider->CardEnded(this, rewarded);
  if (HasObject() && !object().destroyed()) scene().Destroy(&object());
}

void BreakCard::OnDestroy() {
  // Gone with its scene before its end: closed early.
  if (!ended_) {
    ended_ = true;
    if (provider) provider->CardEnded(this, false);
  }
}

const HandlerTable* BreakCard::Handlers() const {
  static const HandlerTable table{Bind("Close", &BreakCard::Close)};
  return &table;
}

}  // namespace engine
