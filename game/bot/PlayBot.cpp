#include "game/bot/PlayBot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>

#include "game/stage/textFunc.h"
#include "game/stores/Dictionary.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StateRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiWalk.h"

namespace game::bot {

namespace {

constexpr int kLookEvery = 6;  // frames between looks at the screen (a tenth of a second)

// The buy button of each upgrade line, as the store panel names them.
const char* const kStoreButtons[5] = {"storeButton0", "storeButton1", "storeButton2", "upgradeButton", "upgradeButton2"};
const char* const kLineIds[5] = {"auto-swim-max", "fever-bonus-max", "fever-time-max", "tail-power-max", "health-max"};
const char* const kLineLabels[5] = {"auto swim at max", "fever bonus at max", "fever time at max", "tail power at max",
                                    "health at max"};
struct PositionMark {
  int at;
  const char* id;
  const char* label;
};
const PositionMark kPositions[] = {
    {300000000, "position-300M", "position 300 M"}, {200000000, "position-200M", "position 200 M"},
    {100000000, "position-100M", "position 100 M"}, {10000000, "position-10M", "position 10 M"},
    {1000000, "position-1M", "position 1 M"},       {20000, "position-20000", "position 20 000"},
};

int LastLevel(int line) {
  switch (line) {
    case 0: return static_cast<int>(store::autoClickValue.size()) - 1;
    case 1: return static_cast<int>(store::feverBonusValue.size()) - 1;
    case 2: return static_cast<int>(store::feverGoalValue.size()) - 1;
    case 3: return static_cast<int>(store::tailPowerValue.size()) - 1;
    default: return static_cast<int>(store::healthValue.size()) - 1;
  }
}

int StoreLevel(int line) {
  const auto& s = store::storeStatue;
  return static_cast<size_t>(line) < s.size() ? s[static_cast<size_t>(line)] : 0;
}

// Where an object of the UI is on the canvas (and the clip it is drawn in), if it is shown.
bool UiRect(engine::Scene& s, const engine::SceneObject* target, engine::Rect& abs, engine::Rect& clip) {
  bool found = false;
  for (auto& [canvas, obj] : engine::SortedCanvases(s)) {
    if (found) break;
    if (!engine::IsRootCanvas(*obj)) continue;
    engine::WalkUi(*obj, [&](engine::SceneObject& o, const engine::Rect& a, const engine::Rect& c) {
      if (&o != target || found) return;
      abs = a;
      clip = c;
      found = true;
    });
  }
  return found;
}

engine::SceneObject* Child(engine::SceneObject* o, const std::string& name) {
  if (!o) return nullptr;
  for (auto* c : o->children())
    if (c->name() == name) return c;
  return nullptr;
}

bool Shown(engine::SceneObject* o) { return o && o->ActiveInHierarchy(); }

// The button at or below o that shows this text on itself or a label of its own.
engine::SceneObject* ButtonSaying(engine::SceneObject* o, const std::string& text);

// Whether o or anything shown below it carries this text.
bool SaysText(engine::SceneObject* o, const std::string& text) {
  if (!Shown(o)) return false;
  if (auto* t = o->GetComponent<engine::TextLabel>(); t && t->text == text) return true;
  for (auto* c : o->children())
    if (SaysText(c, text)) return true;
  return false;
}

engine::SceneObject* ButtonSaying(engine::SceneObject* o, const std::string& text) {
  if (!Shown(o)) return nullptr;
  for (auto* c : o->children())
    if (auto* found = ButtonSaying(c, text)) return found;
  return o->GetComponent<engine::Button>() && SaysText(o, text) ? o : nullptr;
}

// The red mark on a menu button that says something there can be bought.
bool MarkShown(engine::SceneObject* button) {
  if (!Shown(button)) return false;
  for (auto* c : button->children())
    if (auto* img = c->GetComponent<engine::Image>(); img && c->ActiveInHierarchy() && img->sprite == "icon_buyable")
      return true;
  return false;
}

// The price on a buy button's label ("1,210point"): its digits; -1 without any (MAX).
int64_t PriceOf(const std::string& text) {
  int64_t v = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      any = true;
      if (v > 1000000000000LL) break;
    }
  }
  return any ? v : -1;
}

bool SameColor(const engine::Color& a, const engine::Color& b) {
  return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
}

constexpr int kSwimStyles = 10;

int SwimState(int k) {
  const auto& s = swimStore::storeStatue;
  return static_cast<size_t>(k) < s.size() ? s[static_cast<size_t>(k)] : 0;
}

}  // namespace

const StyleTiming& TimingOf(Style s) {
  // Focused: about seven taps a second with short breathers, reacts fast, looks at the store
  // every few seconds. Casual: bursts of about five taps a second with rests (about three a
  // second overall), slower to react, looks at the store now and then.
  static const StyleTiming focused{6, 11, 60 * 60, 120 * 60, 40, 120, 16, 22, 120, 300, 18, 30, 60, 120};
  static const StyleTiming casual{9, 15, 5 * 60, 12 * 60, 2 * 60, 7 * 60, 18, 36, 15 * 60, 45 * 60, 30, 60, 120, 300};
  return s == Style::Focused ? focused : casual;
}

const std::vector<std::string>& MilestoneIds() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> v;
    v.push_back("race-start");
    for (int k = 1; k <= 10; ++k) v.push_back("tutorial-" + std::to_string(k));
    v.push_back("first-fever");
    for (const char* id : kLineIds) v.push_back(id);
    v.push_back("all-upgrades-max");
    v.push_back("first-virus-kill");
    v.push_back("first-death");
    v.push_back("first-revival");
    for (int k = 1; k <= 10; ++k) v.push_back("swim-style-" + std::to_string(k));
    v.push_back("all-swim-styles");
    for (int k = 1; k <= 15; ++k) v.push_back("trivia-" + std::to_string(k));
    for (const auto& p : kPositions) v.push_back(p.id);
    v.push_back("final-stage");
    v.push_back("credits");
    v.push_back("new-race");
    return v;
  }();
  return ids;
}

bool IsMilestoneId(const std::string& id) {
  const auto& v = MilestoneIds();
  return std::find(v.begin(), v.end(), id) != v.end();
}

PlayBot::PlayBot(engine::Engine& e, Options o)
    : e_(e), o_(std::move(o)), t_(TimingOf(o_.style)), rng_(o_.seed * 0x9E3779B97F4A7C15ULL + 0xB07B07ULL) {
  if (o_.maxFrames <= 0) o_.maxFrames = kDefaultMaxFrames;
  report_.style = o_.style == Style::Focused ? "focused" : "casual";
  report_.seed = o_.seed;
  report_.until = o_.until;
  wallStart_ = lastProgress_ = std::chrono::steady_clock::now();
  const int64_t f = e_.clock.frameCount;
  nextTap_ = f + 30;
  burstEnds_ = f + Between(t_.burstMin, t_.burstMax);
  nextGlance_ = f + Between(t_.glanceMin, t_.glanceMax);
  nextSwimGlance_ = nextGlance_;
  lastScene_ = e_.scene().name();
  sceneLoadedAt_ = f - 2;
}

uint64_t PlayBot::Next() {
  // splitmix64: the bot's own numbers, so the game's generator sees only the game's draws.
  uint64_t z = (rng_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int PlayBot::Between(int lo, int hi) {
  if (hi <= lo) return lo;
  return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
}

void PlayBot::Busy(int lo, int hi) { busyUntil_ = e_.clock.frameCount + Between(lo, hi); }

int PlayBot::Position() const {
  // The last stage shows its own count (its controller keeps its own copy of the position).
  if (e_.scene().name() != "main" && engine::State().Has("textfunc_s3.currentScore")) {
    const auto v = engine::State().Get("textfunc_s3.currentScore");
    if (v.is_number_integer()) return v.get<int>();
  }
  return textFunc::currentScore;
}

// ---- Fingers ----

void PlayBot::QueueTap(float x, float y) {
  // A quick tap: down and up at one point, delivered at the start of the next frame as a
  // window's pointer events are.
  engine::InputEvent down;
  down.type = engine::InputEvent::Type::PointerDown;
  down.x = x;
  down.y = y;
  engine::InputEvent up = down;
  up.type = engine::InputEvent::Type::PointerUp;
  e_.Queue(down);
  e_.Queue(up);
}

void PlayBot::TapField() {
  engine::Scene& s = e_.scene();
  // Somewhere around the cell and below it, where a thumb rests.
  const float x = static_cast<float>(Between(120, 960));
  const float y = static_cast<float>(Between(700, 1450));
  engine::UiHit hit = engine::HitUi(s, x, y);
  if (!hit.object) return;
  if (hit.object != s.primaryButton) {
    // The balloon lies over the field: once it has been read, the tap closes it.
    if (hit.object->name() != "balloon" || balloonSeen_ < 0 ||
        e_.clock.frameCount - balloonSeen_ < t_.readMin)
      return;
  }
  QueueTap(x, y);
  if (hit.object == s.primaryButton) ++report_.taps;
  else ++report_.presses;
}

bool PlayBot::TapObject(engine::SceneObject* o) {
  engine::Scene& s = e_.scene();
  if (!Shown(o)) return false;
  auto* b = o->GetComponent<engine::Button>();
  if (!b || !b->interactable || !b->enabled()) return false;
  engine::Rect abs{}, clip{};
  if (!UiRect(s, o, abs, clip)) return false;
  float cx = abs.x + abs.w / 2, cy = abs.y + abs.h / 2;
  if (clip.w > 0 && !clip.Contains(cx, cy)) {
    // Out of sight in a list: the wheel over the list brings it nearer.
    engine::InputEvent move;
    move.type = engine::InputEvent::Type::PointerMove;
    move.x = clip.x + clip.w / 2;
    move.y = clip.y + clip.h / 2;
    engine::InputEvent wheel;
    wheel.type = engine::InputEvent::Type::Wheel;
    wheel.y = cy > clip.y + clip.h ? -1.0f : 1.0f;
    e_.Queue(move);
    e_.Queue(wheel);
    return true;
  }
  if (engine::HitUi(s, cx, cy).button != b) return false;  // something lies over it
  QueueTap(cx, cy);
  ++report_.presses;
  engine::Log::Debug("bot: press " + o->name());
  return true;
}

bool PlayBot::TapButton(const std::string& name) { return TapObject(e_.scene().Find(name)); }

void PlayBot::BackKey() {
  engine::InputEvent down;
  down.type = engine::InputEvent::Type::KeyDown;
  down.key = "Escape";
  engine::InputEvent up = down;
  up.type = engine::InputEvent::Type::KeyUp;
  e_.Queue(down);
  e_.Queue(up);
  ++report_.presses;
}

// ---- What the bot does on the race ----

bool PlayBot::HandleStore(engine::Scene& s) {
  // The cheapest affordable upgrade; health waits until viruses are about (or nothing else is
  // left to buy). Equal prices: tail power, auto swim, fever bonus, fever time.
  static const int kOrder[5] = {3, 0, 1, 2, 4};
  int best = -1;
  int64_t bestPrice = 0, cheapestWanted = -1;
  bool othersLeft = false;
  for (int line = 0; line < 4; ++line)
    if (StoreLevel(line) < LastLevel(line)) othersLeft = true;
  for (int line : kOrder) {
    engine::SceneObject* o = s.Find(kStoreButtons[line]);
    if (!Shown(o)) continue;
    if (line == 4 && !virusSeen_ && othersLeft) continue;
    int64_t price = -1;
    if (auto* label = Child(o, "storeButtonText" + std::to_string(line)))
      if (auto* t = label->GetComponent<engine::TextLabel>()) price = PriceOf(t->text);
    if (price < 0) continue;  // at its top level
    if (cheapestWanted < 0 || price < cheapestWanted) cheapestWanted = price;
    auto* b = o->GetComponent<engine::Button>();
    if (!b || !b->interactable) continue;
    if (best < 0 || price < bestPrice) {
      best = line;
      bestPrice = price;
    }
  }
  if (best >= 0 && TapButton(kStoreButtons[best])) {
    Busy(t_.pressMin, t_.pressMax);
    return true;
  }
  // Nothing wanted is affordable: come back once the points on the plate reach the cheapest.
  storeWantPoints_ = cheapestWanted < 0 ? INT64_MAX : cheapestWanted;
  TapButton("storeCloseButton");
  Busy(t_.pressMin, t_.pressMax);
  return true;
}

bool PlayBot::HandleSwimStore(engine::Scene& s) {
  // Styles come in their order, so the first one with a price is the cheapest. A style offered
  // for a video (its button in the offer's own colour) is taken when nothing can be bought.
  const int64_t f = e_.clock.frameCount;
  int64_t cheapest = -1;
  engine::SceneObject* offer = nullptr;
  for (int k = 0; k < kSwimStyles; ++k) {
    engine::SceneObject* o = s.Find("swimButton" + std::to_string(k));
    if (!o) continue;
    auto* b = o->GetComponent<engine::Button>();
    if (!b) continue;
    int64_t price = -1;
    if (auto* label = Child(o, "swimButtonText" + std::to_string(k)))
      if (auto* t = label->GetComponent<engine::TextLabel>()) price = PriceOf(t->text);
    auto* face = b->image();
    if (price < 0) {
      if (!offer && b->interactable && face && SameColor(face->color, swimStore::videoOfferColor)) offer = o;
      continue;
    }
    if (cheapest < 0) cheapest = price;
    if (b->interactable && price <= textFunc::myPoint && TapObject(o)) {
      Busy(t_.pressMin, t_.pressMax);
      return true;
    }
  }
  if (offer && f >= noVideoUntil_ && TapObject(offer)) {
    Busy(t_.pressMin, t_.pressMax);
    return true;
  }
  swimWantPoints_ = cheapest < 0 ? INT64_MAX : cheapest;
  if (!TapButton("swimStoreCloseButton")) BackKey();
  Busy(t_.pressMin, t_.pressMax);
  return true;
}

bool PlayBot::HandleDictionary(engine::Scene& s) {
  // Every entry marked NEW is opened and read, then the dictionary is closed.
  const int64_t f = e_.clock.frameCount;
  if (Shown(s.Find("page"))) {
    if (pageSeen_ < 0) {
      pageSeen_ = f;
      Busy(t_.readMin, t_.readMax);
      return true;
    }
    if (TapButton("pageBackButton")) pageSeen_ = -1;
    else BackKey();
    Busy(t_.pressMin, t_.pressMax);
    return true;
  }
  pageSeen_ = -1;
  for (int k = 0; k < 15; ++k) {
    engine::SceneObject* row = s.Find("dicRow" + std::to_string(k));
    if (TapObject(ButtonSaying(row, "NEW"))) {
      Busy(t_.pressMin, t_.pressMax);
      return true;
    }
  }
  // Nothing (more) to read: a later look, not at once, if the mark stays.
  dicRetryAt_ = f + 10 * Between(t_.glanceMin, t_.glanceMax);
  if (!TapButton("dicCloseButton")) BackKey();
  Busy(t_.pressMin, t_.pressMax);
  return true;
}

bool PlayBot::HandleMainPanels(engine::Scene& s) {
  engine::Panel* top = engine::PanelStack::Top(s);
  if (!top) {
    panelSeen_ = -1;
    panelName_.clear();
    return false;
  }
  const int64_t f = e_.clock.frameCount;
  const std::string& name = top->object().name();
  if (name != panelName_) {
    panelName_ = name;
    panelSeen_ = f;
    Busy(t_.pressMin, t_.pressMax);  // a moment to see what opened
    return true;
  }
  if (name == "storeBox") return HandleStore(s);
  if (name == "swimStoreBox") return HandleSwimStore(s);
  if (name == "BreakCard") return true;  // the video plays; wait for it
  if (name == "dicBox") return HandleDictionary(s);
  if (name == "deadPanel") {
    // Revive through the video; when none comes, start over.
    if (!reviveTried_ && TapButton("reviveButton")) {
      reviveTried_ = true;
      Busy(3 * 60, 3 * 60);
      return true;
    }
    if (reviveTried_ && !s.Find("BreakCard")) {
      if (TapButton("restartButton")) {
        ++report_.restarts;
        restartPressed_ = true;
      }
      Busy(t_.pressMin, t_.pressMax);
    }
    return true;
  }
  if (name == "AdsPanel") {
    // A style offered for a video: take it. When no video comes, close the offer and leave
    // offers alone for a while.
    if (adsTried_ < panelSeen_ && f < noVideoUntil_) {
      TapButton("adsCloseButton");
    } else if (adsTried_ < panelSeen_ && TapButton("adsWatchButton")) {
      adsTried_ = f;
    } else {
      noVideoUntil_ = f + 5 * 60 * 60;
      if (!TapButton("adsCloseButton")) BackKey();
    }
    Busy(2 * 60, 2 * 60);
    return true;
  }
  // Anything else (a page to read, a notice): read it, then close it as the back key does.
  if (f - panelSeen_ >= t_.readMin) {
    BackKey();
    Busy(t_.readMin, t_.readMax);
  }
  return true;
}

bool PlayBot::HandleViruses(engine::Scene& s) {
  const int64_t f = e_.clock.frameCount;
  bool acted = false;
  std::map<uint64_t, int64_t> still;
  for (engine::SceneObject* v : s.FindAllByName("Virus(Clone)")) {
    if (!v->ActiveInHierarchy()) continue;
    if (!virusSeen_) storeWantPoints_ = 0;  // health is wanted from now on
    virusSeen_ = true;
    auto it = virusFirstSeen_.find(v->id());
    const int64_t seen = it == virusFirstSeen_.end() ? f : it->second;
    still[v->id()] = seen;
    if (acted) continue;
    int& given = virusTapsGiven_[v->id()];
    // One tap after the reaction time; a miss gets another look half a second later.
    const int64_t due = seen + t_.reactMin + (given > 0 ? 30 * given : 0);
    if (f < due || given >= 3) continue;
    engine::Vec3 p = v->position();
    engine::Vec2 c = engine::Camera::Mapping(engine::MainCamera(s)).ToCanvas(p.x, p.y);
    if (c.x < 0 || c.y < 0 || c.x > engine::kCanvasWidth || c.y > engine::kCanvasHeight) continue;
    engine::UiHit hit = engine::HitUi(s, c.x, c.y);
    if (hit.object && hit.object != s.primaryButton) continue;  // behind a button: wait
    QueueTap(c.x, c.y);
    ++given;
    ++report_.virusTaps;
    acted = true;
  }
  virusFirstSeen_ = std::move(still);
  for (auto it = virusTapsGiven_.begin(); it != virusTapsGiven_.end();)
    it = virusFirstSeen_.count(it->first) ? std::next(it) : virusTapsGiven_.erase(it);
  if (acted) Busy(4, 8);
  return acted;
}

bool PlayBot::HandleTutorialHighlight(engine::Scene& s) {
  // The tutorial paints the buttons to press next in yellow: each is pressed once per step (a
  // highlight that stays does not hold the bot). The swim store's video offer has a colour of
  // its own; the swim store itself decides about it.
  const std::string step = std::to_string(textFunc::tutorial);
  for (auto* b : s.FindComponents<engine::Button>()) {
    auto* img = b->image();
    if (!img || !b->interactable || !SameColor(img->color, textFunc::highlightYellow)) continue;
    const std::string key = b->object().name() + "@" + step;
    if (highlightPressed_.count(key)) continue;
    if (TapObject(&b->object())) {
      highlightPressed_.insert(key);
      Busy(t_.pressMin, t_.pressMax);
      return true;
    }
  }
  return false;
}

bool PlayBot::HandleOtherScene(engine::Scene& s) {
  // Outside the race: the opening (a language to choose on a first launch, the start button,
  // the tap on the room) and the last stage, which is tapped like the race.
  if (Shown(s.Find("LangPanel"))) {
    // English, then confirm.
    if (!languagePicked_ && TapButton("lang_en")) languagePicked_ = true;
    else TapButton("confirmButton");
    Busy(t_.pressMin * 2, t_.pressMax * 2);
    return true;
  }
  static const char* const kGoOn[] = {"skipbtn", "startButton", "bg"};
  for (const char* n : kGoOn)
    if (TapObject(s.Find(n))) {
      Busy(3 * 60, 4 * 60);
      return true;
    }
  return false;
}

void PlayBot::Look() {
  engine::Scene& s = e_.scene();
  const int64_t f = e_.clock.frameCount;
  // The balloon: when it shows, the time it has been up (to read it before closing).
  if (auto* bl = s.Find("balloon")) {
    auto* c = bl->GetComponent<engine::Canvas>();
    const bool up = c && c->enabled();
    if (up && balloonSeen_ < 0) balloonSeen_ = f;
    if (!up) balloonSeen_ = -1;
  }
  if (!textFunc::dead && !wasDead_) reviveTried_ = restartPressed_ = false;
  if (f < busyUntil_) return;
  if (s.name() != "main") {
    HandleOtherScene(s);
    return;
  }
  if (HandleMainPanels(s)) return;
  if (HandleViruses(s)) return;
  if (HandleTutorialHighlight(s)) return;
  // The red marks on the menu buttons say something can be bought.
  if (f >= nextGlance_) {
    nextGlance_ = f + Between(t_.glanceMin, t_.glanceMax);
    engine::SceneObject* open = s.Find("storeOpenButton");
    if (MarkShown(open) && textFunc::myPoint >= storeWantPoints_ && TapObject(open)) {
      Busy(t_.pressMin, t_.pressMax);
      return;
    }
  }
  if (f >= dicRetryAt_ && MarkShown(s.Find("dicOpenButton")) && TapButton("dicOpenButton")) {
    Busy(t_.pressMin, t_.pressMax);
    return;
  }
  if (f >= nextSwimGlance_) {
    nextSwimGlance_ = f + Between(t_.glanceMin, t_.glanceMax);
    engine::SceneObject* open = s.Find("swimStoreOpenButton");
    // The swim store also offers styles for a video, without a mark: a look now and then.
    const bool look = MarkShown(open) ? textFunc::myPoint >= swimWantPoints_ : f >= nextSwimVisit_;
    if (look && TapObject(open)) {
      nextSwimVisit_ = f + 10 * Between(t_.glanceMin, t_.glanceMax);
      Busy(t_.pressMin, t_.pressMax);
      return;
    }
  }
}

// ---- Milestones ----

void PlayBot::Reach(const std::string& id, const std::string& label) {
  if (report_.Has(id)) return;
  Milestone m;
  m.id = id;
  m.label = label;
  m.frame = e_.clock.frameCount;
  m.playSeconds = static_cast<double>(m.frame) / 60.0;
  m.gameSeconds = e_.clock.time;
  m.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  m.position = Position();
  report_.milestones.push_back(m);
  if (o_.progress)
    *o_.progress << "bot: " << ClockText(m.playSeconds) << " " << label << " (position " << GroupedInt(m.position)
                 << ")\n" << std::flush;
  if (id == o_.until) {
    report_.reachedUntil = true;
    done_ = true;
  }
}

void PlayBot::NoteMilestones() {
  const std::string& scene = e_.scene().name();
  // A scene just loaded has not run its first frame: its objects and counts are not set up yet.
  if (scene != lastScene_) {
    lastScene_ = scene;
    sceneLoadedAt_ = e_.clock.frameCount;
    return;
  }
  if (e_.clock.frameCount - sceneLoadedAt_ < 2) return;
  if (scene == "main") {
    if (finalSeen_) Reach("new-race", "new race after the credits");
    if (Position() > 0) Reach("race-start", "the race starts");
    if (textFunc::onFever) Reach("first-fever", "first fever");
    const int step = textFunc::tutorial;
    if (step > 0 && step <= 10 && tutorialSteps_.insert(step).second)
      Reach("tutorial-" + std::to_string(step), "tutorial step " + std::to_string(step));
    bool all = true;
    for (int line = 0; line < 5; ++line) {
      if (StoreLevel(line) >= LastLevel(line)) Reach(kLineIds[line], kLineLabels[line]);
      else all = false;
    }
    if (all) Reach("all-upgrades-max", "every upgrade at max");
    bool allSwim = true;
    for (int k = 0; k < kSwimStyles; ++k) {
      const int st = SwimState(k);
      if (st >= 2) Reach("swim-style-" + std::to_string(k + 1), "swim style " + std::to_string(k + 1) + " bought");
      if (st < 4) allSwim = false;
    }
    if (allSwim) Reach("all-swim-styles", "every swim style complete");
    for (size_t k = 0; k < Dictionary::dicStatue.size() && k < 15; ++k)
      if (Dictionary::dicStatue[k] != 0) Reach("trivia-" + std::to_string(k + 1), "trivia entry " + std::to_string(k + 1));
    for (const auto& p : kPositions)
      if (Position() <= p.at && Position() > 0) Reach(p.id, p.label);
    // Deaths, revivals and kills.
    const bool dead = textFunc::dead;
    if (dead && !wasDead_) {
      ++report_.deaths;
      Reach("first-death", "first death");
    }
    if (!dead && wasDead_ && !restartPressed_) {
      ++report_.revivals;
      Reach("first-revival", "first revival");
    }
    wasDead_ = dead;
    const int kills = textFunc::virusKill;
    if (kills > lastKills_) {
      report_.virusesKilled += kills - lastKills_;
      Reach("first-virus-kill", "first virus killed");
    }
    lastKills_ = kills;
  } else if (scene != "intro" && scene != "empty" && !scene.empty()) {
    finalSeen_ = true;
    Reach("final-stage", "final stage");
    // The credits roll over their backdrop.
    if (Shown(e_.scene().Find("creditBG"))) Reach("credits", "credits");
  }
}

void PlayBot::Progress(bool force) {
  if (!o_.progress || o_.progressSeconds <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && std::chrono::duration<double>(now - lastProgress_).count() < o_.progressSeconds) return;
  lastProgress_ = now;
  const double wall = std::chrono::duration<double>(now - wallStart_).count();
  const double fps = wall > 0 ? static_cast<double>(e_.clock.frameCount) / wall : 0;
  *o_.progress << "bot: play " << ClockText(static_cast<double>(e_.clock.frameCount) / 60.0) << ", position "
               << GroupedInt(Position()) << ", points " << GroupedInt(textFunc::myPoint) << ", "
               << GroupedInt(static_cast<int64_t>(fps)) << " frames/s\n" << std::flush;
}

bool PlayBot::Step() {
  if (done_) return false;
  engine::Scene& s = e_.scene();
  const int64_t f = e_.clock.frameCount;
  if (f % kLookEvery == 0) Look();
  // The tapping rhythm: bursts and rests; no taps while a panel is up or the bot is busy.
  if (f >= burstEnds_) {
    resting_ = !resting_;
    burstEnds_ = f + (resting_ ? Between(t_.restMin, t_.restMax) : Between(t_.burstMin, t_.burstMax));
  }
  // The race and the last sprint are tapped; the opening is not.
  if (!resting_ && f >= nextTap_ && f >= busyUntil_ && s.primaryButton && s.name() != "intro" &&
      !engine::PanelStack::TopModal(s)) {
    TapField();
    nextTap_ = f + Between(t_.tapMin, t_.tapMax);
  }
  // One frame as the headless runner drives it: one step's worth of time after the last.
  e_.Frame(static_cast<double>(++framesDriven_) / 60.0);
  NoteMilestones();
  const int64_t now = e_.clock.frameCount;
  if (now % 60 == 0) report_.positions.emplace_back(static_cast<double>(now) / 60.0, Position());
  for (auto& line : e_.log.TakeNew())
    if (line.level == engine::LogLevel::Error) report_.errors.push_back(line.text);
  if ((now & 255) == 0) Progress(false);
  if (now >= o_.maxFrames) done_ = true;
  if (engine::Engine::signalQuit || e_.quitRequested()) done_ = true;
  return !done_;
}

void PlayBot::Finish(const std::string& reason) {
  report_.endReason = reason;
  report_.frames = e_.clock.frameCount;
  report_.playSeconds = static_cast<double>(report_.frames) / 60.0;
  report_.gameSeconds = e_.clock.time;
  report_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  report_.position = Position();
  report_.points = textFunc::myPoint;
  report_.storeLevels = store::storeStatue;
  report_.swimStates = swimStore::storeStatue;
  report_.scene = e_.scene().name();
}

int PlayBot::Run() {
  while (Step()) {
  }
  std::string reason = report_.reachedUntil ? "milestone"
                       : (engine::Engine::signalQuit || e_.quitRequested()) ? "stopped"
                                                                            : "frame limit";
  Finish(reason);
  Progress(true);
  int status = 0;
  if (!o_.until.empty() && !report_.reachedUntil) {
    if (o_.progress) *o_.progress << "bot: did not reach " << o_.until << " in " << ClockText(report_.playSeconds) << " of play\n";
    status = 1;
  }
  if (!o_.reportDir.empty()) {
    std::string why;
    if (!report_.Write(o_.reportDir, why)) {
      if (o_.errors) *o_.errors << "eggrace: the bot's report: " << why << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace game::bot
