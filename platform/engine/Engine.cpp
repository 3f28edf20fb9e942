#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/StateRegistry.h"
#include "platform/engine/Utf8.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/WorldPass.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiWalk.h"

namespace engine {

namespace {
Engine* current = nullptr;

// Stand-ins for the facades when no engine runs (a library call outside a game, a test
// without an engine): they answer, they do not crash.
struct Fallbacks {
  FrameClock clock;
  Random random;
  Input input;
  Localization locale;
  Preferences prefs{std::make_unique<MemoryPrefsStorage>()};
  // Without an engine there is no frame to deliver events in: they are dropped.
  LocalRewardedAds ads{[](std::function<void()>) {}};
  LocalGameServices games{[](std::function<void()>) {}, ""};
  LocalAppStore store{"", "", nullptr};
};
Fallbacks& Fallback() {
  static Fallbacks f;
  return f;
}
}  // namespace

FrameClock& Time() { return current ? current->clock : Fallback().clock; }
Random& Rand() { return current ? current->random : Fallback().random; }
Input& Keys() { return current ? current->input : Fallback().input; }
Localization& Locale() { return current ? current->locale : Fallback().locale; }
Preferences& Prefs() { return current ? current->prefs() : Fallback().prefs; }
RewardedAds& Ads() { return current ? *current->ads : Fallback().ads; }
GameServices& Games() { return current ? *current->gameServices : Fallback().games; }
AppStore& Store() { return current ? *current->appStore : Fallback().store; }

Scene& CurrentScene() {
  static Scene empty("");
  return current ? current->scene() : empty;
}

std::string AssetDir() {
  if (const char* e = std::getenv("EGGRACE_ASSETS"); e && *e) return e;
  return EGGRACE_ASSET_DIR;
}

std::string SoundDir() {
  if (const char* e = std::getenv("EGGRACE_SOUNDS"); e && *e) return e;
#ifdef EGGRACE_SOUND_DIR
  return EGGRACE_SOUND_DIR;
#else
  return AssetDir() + "/sounds";
#endif
}

Engine::Engine(Backend& backend, std::unique_ptr<Preferences> prefs, uint64_t seed)
    : random(seed), backend_(backend), prefs_(std::move(prefs)), scene_(std::make_unique<Scene>("")) {
  auto post = [this](std::function<void()> fn) { Post(std::move(fn)); };
  ads = std::make_unique<LocalRewardedAds>(post);
  gameServices = std::make_unique<LocalGameServices>(post, "");
  appStore = std::make_unique<LocalAppStore>("", "", [this](const std::string& url) { return backend_.OpenURL(url); });
  for (int v = kVoiceCount - 1; v >= kOneShotVoices; --v) freeVoices_.push_back(v);
  previous_ = current;
  current = this;
  Log::SetSink(&log);
  scene_->Start();
}

Engine::~Engine() {
  scene_->Unload();
  scene_.reset();
  current = previous_;
  Log::SetSink(previous_ ? &previous_->log : nullptr);
}

Engine* Engine::Current() { return current; }

void Engine::SetIdentity(GameIdentity identity) {
  identity_ = std::move(identity);
  appStore = std::make_unique<LocalAppStore>(identity_.appId, identity_.webPage,
                                             [this](const std::string& url) { return backend_.OpenURL(url); });
}

std::string DefaultPrefsPath() { return DefaultPrefsPath(current ? current->identity().dataFolder : ""); }

void Engine::SetAchievementsFile(const std::string& path) {
  gameServices = std::make_unique<LocalGameServices>([this](std::function<void()> fn) { Post(std::move(fn)); }, path);
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

bool Engine::HasScene(const std::string& name) const { return builders_.count(name) != 0; }

void Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("no scene named '" + name + "'");
    return;
  }
  if (scene_ && scene_->inFrame())
    pendingScene_ = name;
  else
    DoLoadScene(name);
}

// `name` is a copy: it may be pendingScene_, which is cleared here.
void Engine::DoLoadScene(std::string name) {
  pendingScene_.clear();
  if (router_) router_->SceneChanged();
  // The old scene's objects go first, torn down while their scene is still the current one
  // (their OnDestroy may look at it); class-level fields stay.
  scene_->Unload();
  scene_ = std::make_unique<Scene>(name);
  builders_[name](*scene_);
  scene_->Start();
}

void Engine::Queue(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Background: AppPause(true); return;
    case InputEvent::Type::Foreground: AppPause(false); return;
    case InputEvent::Type::Quit: quit_ = true; return;
    default: queue_.push_back(e);
  }
}

void Engine::QueueAll(const std::vector<InputEvent>& events) {
  for (auto& e : events) Queue(e);
}

bool Engine::HasRouter() {
  if (router_) return true;
  if (!warnedNoRouter_) Log::Error("pointer input and field taps need an input router (UiInput::Install); ignored");
  warnedNoRouter_ = true;
  return false;
}

bool Engine::TapField() { return HasRouter() && router_->TapField(); }

void Engine::TapCanvas(float cx, float cy) {
  if (HasRouter()) router_->TapCanvas(cx, cy);
}

bool Engine::TapWorld(float wx, float wy) { return engine::TapWorld(*scene_, wx, wy); }

void Engine::ApplyInput() {
  input.BeginFrame();
  // Service events first: they happened before this frame's input was read.
  auto posted = std::move(posted_);
  posted_.clear();
  for (auto& fn : posted)
    if (fn) fn();
  auto events = std::move(queue_);
  queue_.clear();
  for (auto& e : events) {
    if (e.type == InputEvent::Type::KeyDown) input.Press(e.key);
    if (e.type == InputEvent::Type::KeyUp) input.Release(e.key);
    // Keys reach Input without a router; pointers have nowhere to go.
    bool pointer = e.type != InputEvent::Type::KeyDown && e.type != InputEvent::Type::KeyUp;
    if (pointer ? HasRouter() : router_ != nullptr) router_->Route(e);
  }
}

void Engine::Step() {
  ApplyInput();
  clock.Advance();
  scene_->RunFrame(clock.deltaTime);
  if (afterStep) afterStep();
  noticeText_ = noticeKey.empty() ? std::string() : locale.GetLocalizedString(noticeKey);
  if (!pendingScene_.empty()) DoLoadScene(pendingScene_);
}

void Engine::Run(int64_t maxFrames) {
  std::vector<InputEvent> events;
  double last = backend_.NowSeconds();
  double acc = 0;
  bool background = false;
  DrawList list;
  while (!quit_ && !signalQuit) {
    events.clear();
    backend_.PollEvents(events);
    for (auto& e : events) {
      if (e.type == InputEvent::Type::Background) background = true;
      if (e.type == InputEvent::Type::Foreground) background = false;
      Queue(e);
    }
    if (quit_) break;
    double now = backend_.NowSeconds();
    acc += std::min(now - last, 0.25);
    last = now;
    if (maxFrames > 0) {
      // Scripted runs (screenshots): exactly one step per drawn frame, independent of speed.
      Step();
      acc = 0;
    } else if (!background) {
      int steps = 0;
      while (acc >= FrameClock::kStep && steps < 5) {
        Step();
        acc -= FrameClock::kStep;
        ++steps;
      }
      if (steps == 5) acc = 0;  // far behind: drop time rather than spiral
    } else {
      acc = 0;  // a phone suspends a backgrounded game; so do we
    }
    BuildDrawList(list);
    backend_.Render(list);
    if (maxFrames > 0 && clock.frameCount >= maxFrames) break;
    backend_.WaitFrame();
  }
}

int Engine::AllocateVoice() {
  if (freeVoices_.empty()) {
    if (!warnedVoices_) Log::Error("audio: all " + std::to_string(kVoiceCount - kOneShotVoices) + " voices in use");
    warnedVoices_ = true;
    return -1;
  }
  int v = freeVoices_.back();
  freeVoices_.pop_back();
  return v;
}

void Engine::ReleaseVoice(int voice) {
  if (voice < kOneShotVoices || voice >= kVoiceCount) return;
  if (std::find(freeVoices_.begin(), freeVoices_.end(), voice) != freeVoices_.end()) return;
  // Keep the lowest number on top so that a busy scene reuses the same few voices.
  freeVoices_.insert(std::upper_bound(freeVoices_.begin(), freeVoices_.end(), voice, std::greater<int>()), voice);
  warnedVoices_ = false;
}

int Engine::PlayOneShot(const std::string& clip, float volume) {
  int voice = nextOneShot_;
  backend_.Audio().Play(voice, clip, volume, false);
  nextOneShot_ = (nextOneShot_ + 1) % kOneShotVoices;
  return voice;
}

void Engine::AppPause(bool paused) {
  ads->OnAppPause(paused);
  scene_->BroadcastAppPause(paused);
  if (paused) prefs_->Save();
}

void Engine::AppQuit() {
  scene_->BroadcastAppQuit();
  prefs_->Save();
}

Camera* Engine::MainCamera() const { return engine::MainCamera(*scene_); }

Vec2 Engine::CanvasToWorld(float cx, float cy) const { return Camera::Mapping(MainCamera()).ToWorld(cx, cy); }

Vec2 Engine::WorldToCanvas(float wx, float wy) const { return Camera::Mapping(MainCamera()).ToCanvas(wx, wy); }

namespace {
void EmitUi(SceneObject& canvasObj, DrawList& out) {
  WalkUi(canvasObj, [&](SceneObject& o, const Rect& abs, const Rect& clip) {
    // An open modal panel dims everything drawn before it.
    if (auto* panel = o.GetComponent<Panel>(); panel && panel->DrawsDim()) {
      DrawItem d;
      d.kind = DrawItem::Kind::Rect;
      d.color = panel->dimColor;
      d.x = 0, d.y = 0, d.w = kCanvasWidth, d.h = kCanvasHeight;
      out.items.push_back(std::move(d));
    }
    auto* btn = o.GetComponent<Button>();
    Color tint{};
    if (btn && btn->enabled()) {
      if (!btn->interactable)
        tint = btn->disabledTint;
      else if (btn->pressed)
        tint = btn->pressedTint;
    }
    if (auto* img = o.GetComponent<Image>(); img && img->enabled()) {
      Color c = img->color * tint;
      if (c.a > 0) {
        DrawItem d;
        d.clip = clip;
        d.color = c;
        if (img->sprite.empty()) {
          d.kind = DrawItem::Kind::Rect;
          d.x = abs.x, d.y = abs.y, d.w = abs.w, d.h = abs.h;
        } else {
          d.kind = DrawItem::Kind::Sprite;
          d.sprite = img->sprite;
          d.x = abs.x + abs.w / 2, d.y = abs.y + abs.h / 2, d.w = abs.w, d.h = abs.h;
          d.rotation = o.localRotation;
        }
        out.items.push_back(std::move(d));
      }
    }
    if (auto* sl = o.GetComponent<Slider>(); sl && sl->enabled()) {
      DrawItem bg;
      bg.clip = clip;
      bg.color = sl->backgroundColor;
      bg.kind = sl->backgroundSprite.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Sprite;
      bg.sprite = sl->backgroundSprite;
      if (bg.kind == DrawItem::Kind::Rect)
        bg.x = abs.x, bg.y = abs.y;
      else
        bg.x = abs.x + abs.w / 2, bg.y = abs.y + abs.h / 2;
      bg.w = abs.w, bg.h = abs.h;
      if (bg.color.a > 0) out.items.push_back(bg);
      float f = sl->Fraction();
      if (f > 0) {
        Rect in{abs.x + sl->padding, abs.y + sl->padding, (abs.w - 2 * sl->padding) * f, abs.h - 2 * sl->padding};
        DrawItem fill;
        fill.color = sl->fillColor;
        fill.kind = sl->fillSprite.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Sprite;
        fill.sprite = sl->fillSprite;
        if (fill.kind == DrawItem::Kind::Rect) {
          fill.x = in.x, fill.y = in.y, fill.w = in.w, fill.h = in.h;
          fill.clip = clip;
        } else {
          // A sprite fill keeps its shape and is revealed from the left by the clip.
          float fullW = abs.w - 2 * sl->padding;
          fill.x = in.x + fullW / 2, fill.y = in.y + in.h / 2, fill.w = fullW, fill.h = in.h;
          fill.clip = IntersectClip(clip, in);
        }
        out.items.push_back(std::move(fill));
      }
    }
    if (auto* t = o.GetComponent<TextLabel>(); t && t->enabled() && !t->text.empty() && t->color.a > 0) {
      DrawItem d;
      d.kind = DrawItem::Kind::Text;
      d.clip = clip;
      d.x = abs.x, d.y = abs.y, d.w = abs.w, d.h = abs.h;
      d.color = t->color;
      d.text = ValidUtf8(t->text);  // the backend draws well-formed text only
      d.font = t->font;
      d.bold = t->bold;
      d.fontSize = t->fontSize;
      d.halign = t->halign;
      d.valign = t->valign;
      d.wrap = t->wrap;
      d.minFontSize = t->minFontSize;
      d.owner = o.id();
      out.items.push_back(std::move(d));
    }
  });
}
}  // namespace

void Engine::BuildDrawList(DrawList& out) const {
  out.Clear();
  Camera* cam = MainCamera();
  out.clearColor = cam ? cam->background : Color{0, 0, 0, 1};
  auto canvases = SortedCanvases(*scene_);
  for (auto& [canvas, obj] : canvases)
    if (canvas->behindWorld && IsRootCanvas(*obj) && obj->ActiveInHierarchy()) EmitUi(*obj, out);

  out.worldBegin = out.items.size();
  if (cam) DrawWorld(*scene_, *cam, out);
  out.worldEnd = out.items.size();
  for (auto& [canvas, obj] : canvases)
    if (!canvas->behindWorld && IsRootCanvas(*obj) && obj->ActiveInHierarchy()) EmitUi(*obj, out);

  // The notice: a band across the top, over everything else.
  if (!noticeText_.empty()) {
    DrawItem band;
    band.kind = DrawItem::Kind::Rect;
    band.x = 0, band.y = 0, band.w = kCanvasWidth, band.h = 72;
    band.color = {0.55f, 0.08f, 0.08f, 0.85f};
    out.items.push_back(band);
    DrawItem text;
    text.kind = DrawItem::Kind::Text;
    text.x = 24, text.y = 0, text.w = kCanvasWidth - 48, text.h = 72;
    text.color = {1, 1, 1, 1};
    text.text = ValidUtf8(noticeText_);
    text.fontSize = 34;
    text.minFontSize = 24;
    text.halign = HAlign::Center;
    text.valign = VAlign::Middle;
    text.wrap = false;
    out.items.push_back(std::move(text));
  }
}

}  // namespace engine
