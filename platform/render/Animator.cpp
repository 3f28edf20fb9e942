#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/engine/FrameClock.h"
#include "platform/engine/Handlers.h"
#include "platform/core/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/AnimationAssets.h"
#include "platform/render/SpriteDisplay.h"

namespace engine {

using Kind = AnimationTrack::Kind;
using ParamType = AnimatorController::Parameter::Type;
using Op = AnimatorController::Condition::Op;

float ApplyEase(Ease e, float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  switch (e) {
    case Ease::Linear: return u;
    case Ease::EaseIn: return u * u;
    case Ease::EaseOut: return u * (2 - u);
    case Ease::EaseInOut: return u < 0.5f ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
    case Ease::Step: return 0;
  }
  return u;
}

AnimationClip AnimationClip::Frames(std::string name, const std::vector<std::string>& frames, float fps) {
  AnimationClip c;
  c.name = std::move(name);
  AnimationTrack t;
  t.kind = Kind::Sprite;
  t.framesPerSecond = fps;
  for (size_t i = 0; i < frames.size(); ++i) {
    AnimationTrack::Key k;
    k.time = fps > 0 ? static_cast<float>(i) / fps : 0;
    k.sprite = frames[i];
    k.ease = Ease::Step;
    t.keys.push_back(std::move(k));
  }
  c.tracks.push_back(std::move(t));
  c.length = fps > 0 ? static_cast<float>(frames.size()) / fps : 0;
  return c;
}

int AnimatorController::FindState(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

// ---- Parameters ----

Animator::Animator(const Animator& o)
    : Component(o),
      speed(o.speed),
      controller(o.controller),
      bound_(o.bound_),
      controllerName(o.controllerName),
      params_(o.params_),
      triedName_(o.triedName_) {}

Animator::Param* Animator::FindParam(std::string_view name) {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

// Code may set a parameter the controller does not declare (or before it has one): the value is
// kept by name and carried over when a controller that declares it is bound.
Animator::Param& Animator::ParamFor(std::string_view name, ParamType type) {
  if (Param* p = FindParam(name)) return *p;
  params_.push_back({std::string(name), type, 0, 0});
  return params_.back();
}

void Animator::SetTrigger(std::string_view name) { ParamFor(name, ParamType::Trigger).i = 1; }
void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = FindParam(name)) p->i = 0;
}
void Animator::SetInteger(std::string_view name, int v) {
  Param& p = ParamFor(name, ParamType::Int);
  p.i = v;
  p.f = static_cast<float>(v);
}
void Animator::SetBool(std::string_view name, bool v) {
  Param& p = ParamFor(name, ParamType::Bool);
  p.i = v ? 1 : 0;
  p.f = p.i;
}
void Animator::SetFloat(std::string_view name, float v) {
  Param& p = ParamFor(name, ParamType::Float);
  p.f = v;
  p.i = static_cast<int>(v);
}
int Animator::GetInteger(std::string_view name) const {
  const Param* p = FindParam(name);
  return p ? p->i : 0;
}
bool Animator::GetBool(std::string_view name) const {
  const Param* p = FindParam(name);
  return p && p->i != 0;
}
float Animator::GetFloat(std::string_view name) const {
  const Param* p = FindParam(name);
  return !p ? 0 : p->type == ParamType::Float ? p->f : static_cast<float>(p->i);
}

const std::string& Animator::currentState() const {
  static const std::string none;
  return bound_ && state_ >= 0 ? bound_->states[state_].name : none;
}

// ---- Lifecycle ----

const Description Animator::description{kTypeName, {
    AssetField("controller", &Animator::controllerName, AssetKind::Controller),
    Field("speed", &Animator::speed),
    Field("unscaledTime", &Animator::unscaledTime),
}};

void Animator::OnCreate() { ResolveName(); }

// A name set after the creation step (code that adds the animator to a running scene) is
// still looked up once, on the first frame.
void Animator::ResolveName() {
  if (controller || controllerName.empty() || controllerName == triedName_) return;
  triedName_ = controllerName;
  std::string error;
  controller = LoadAnimatorController(controllerName, &error);
  if (!controller) Log::Error("Animator on '" + object().Path() + "': " + error);
}

// Lays out the parameters of a newly set controller and forgets the targets found for the old.
void Animator::Bind() {
  if (controller == bound_) return;
  std::vector<Param> old = std::move(params_);
  params_.clear();
  if (controller) {
    for (const auto& d : controller->parameters) {
      Param p{d.name, d.type, static_cast<int>(d.defaultValue), d.defaultValue};
      for (const auto& o : old)
        if (o.name == d.name) {
          p.i = o.i;
          p.f = o.f;
        }
      params_.push_back(std::move(p));
    }
  }
  for (auto& o : old)
    if (!controller || controller->FindParameter(o.name) < 0) params_.push_back(std::move(o));
  bound_ = controller;
  bindings_.clear();
  st_ = nullptr;
  live_ = nullptr;
  state_ = -1;
  time_ = 0;
  ended_ = false;
  blendLength_ = 0;
  loopOnly_ = false;
}

void Animator::OnFirstFrame() {
  ResolveName();
  Bind();
  if (controller && state_ < 0 && !controller->states.empty()) Enter(controller->defaultState, 0);
}


bool Animator::Play(std::string_view state) {
  Bind();
  int s = controller ? controller->FindState(state) : -1;
  if (s < 0) return false;
  Enter(s, 0);
  return true;
}

// ---- Targets ----

namespace {

// Follows child names from root; records each object passed (not root) with its id.
SceneObject* FindBelow(SceneObject& root, std::string_view path, std::vector<std::pair<SceneObject*, uint64_t>>& way) {
  way.clear();
  SceneObject* at = &root;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    SceneObject* next = nullptr;
    for (SceneObject* ch : at->children())
      if (ch->name() == part && !ch->destroyed()) {
        next = ch;
        break;
      }
    if (next) way.emplace_back(next, next->id());
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

// The first paintable of lowest rank on `o` that has what `part` asks for.
template <class T>
T* PaintedPart(SceneObject& o, T* (Paintable::*part)()) {
  T* best = nullptr;
  int rank = 0;
  for (auto& c : o.components()) {
    auto* p = dynamic_cast<Paintable*>(c.get());
    if (!p || (best && p->paintRank() >= rank)) continue;
    if (T* t = (p->*part)()) best = t, rank = p->paintRank();
  }
  return best;
}

Color* ColorOf(SceneObject& o) { return PaintedPart(o, &Paintable::PaintColor); }
std::string* SpriteOf(SceneObject& o) { return PaintedPart(o, &Paintable::PaintSprite); }

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Position: return "position";
    case Kind::Scale: return "scale";
    case Kind::Rotation: return "rotation";
    case Kind::Color: return "color";
    case Kind::Alpha: return "alpha";
    case Kind::Sprite: return "sprite";
    case Kind::Active: return "active";
    case Kind::Rect: return "rect";
  }
  return "?";
}

// Index of the last key at or before t (0 before the first), searched from the last answer:
// playback moves forwards a little each frame.
int KeyAt(const AnimationTrack& tr, int& cursor, float t) {
  const int n = static_cast<int>(tr.keys.size());
  int c = std::clamp(cursor, 0, n - 1);
  while (c + 1 < n && tr.keys[c + 1].time <= t) ++c;
  while (c > 0 && tr.keys[c].time > t) --c;
  cursor = c;
  return c;
}

void Sample(const AnimationTrack& tr, int& cursor, float t, float out[4]) {
  int i = KeyAt(tr, cursor, t);
  const auto& a = tr.keys[i];
  if (i + 1 < static_cast<int>(tr.keys.size()) && t > a.time) {
    const auto& b = tr.keys[i + 1];
    float span = b.time - a.time;
    float e = ApplyEase(a.ease, span > 0 ? (t - a.time) / span : 1);
    for (int k = 0; k < tr.width; ++k) out[k] = a.v[k] + (b.v[k] - a.v[k]) * e;
  } else {
    for (int k = 0; k < tr.width; ++k) out[k] = a.v[k];
  }
}

void Read(Kind kind, const SceneObject& o, const Color* color, float out[4]) {
  switch (kind) {
    case Kind::Position: out[0] = o.localPosition.x, out[1] = o.localPosition.y, out[2] = o.localPosition.z; break;
    case Kind::Scale: out[0] = o.localScale.x, out[1] = o.localScale.y, out[2] = o.localScale.z; break;
    case Kind::Rotation: out[0] = o.localRotation; break;
    case Kind::Color: out[0] = color->r, out[1] = color->g, out[2] = color->b, out[3] = color->a; break;
    case Kind::Alpha: out[0] = color->a; break;
    case Kind::Rect: {
      const Rect r = o.Unplaced(o.rect);  // in the layout the keys were written for
      out[0] = r.x, out[1] = r.y, out[2] = r.w, out[3] = r.h;
      break;
    }
    case Kind::Sprite:
    case Kind::Active: break;
  }
}

}  // namespace

Animator::StateBindings& Animator::BindingsFor(int state) {
  if (bindings_.size() < controller->states.size()) bindings_.resize(controller->states.size());
  StateBindings& sb = bindings_[state];
  if (sb.made || !HasObject()) return sb;
  sb.made = true;
  const auto& st = controller->states[state];
  if (!st.clip) return sb;
  sb.tracks.resize(st.clip->tracks.size());
  for (size_t i = 0; i < st.clip->tracks.size(); ++i) Resolve(st.clip->tracks[i], st.clip->name, sb.tracks[i], true);
  return sb;
}

bool Animator::Resolve(const AnimationTrack& tr, const std::string& clipName, Binding& b, bool report) {
  b.object = nullptr;
  auto fail = [&](const std::string& what) {
    if (report)
      Log::Error("Animator on '" + object().Path() + "', clip '" + clipName + "', " + KindName(tr.kind) +
                 " track: " + what);
    return false;
  };
  SceneObject* o = FindBelow(object(), tr.target, b.path);
  if (!o) return fail("no object '" + tr.target + "' below it");
  if (tr.kind == Kind::Color || tr.kind == Kind::Alpha) {
    b.color = ColorOf(*o);
    if (!b.color) return fail("'" + o->name() + "' has no sprite, image or text to colour");
  } else if (tr.kind == Kind::Sprite) {
    b.sprite = SpriteOf(*o);
    if (!b.sprite) return fail("'" + o->name() + "' has no sprite or image");
  }
  b.object = o;
  return true;
}

// Pointer and id checks only: each object on the way is still a child of the one before.
bool Animator::StillThere(const Binding& b) const {
  const SceneObject* at = &object();
  for (const auto& [o, id] : b.path) {
    const auto& ch = at->children();
    if (std::find(ch.begin(), ch.end(), o) == ch.end() || o->id() != id || o->destroyed()) return false;
    at = o;
  }
  return true;
}

// ---- Playback ----

void Animator::Enter(int state, float blend) {
  state_ = state;
  time_ = 0;
  ended_ = false;
  atStart_ = true;
  ++enterSerial_;
  st_ = &controller->states[state];
  StateBindings& sb = BindingsFor(state);
  live_ = sb.tracks.data();
  const AnimationClip* clip = st_->clip.get();
  blendLength_ = blend;
  blendTime_ = 0;
  for (size_t i = 0; i < sb.tracks.size(); ++i) {
    Binding& b = sb.tracks[i];
    b.cursor = 0;
    b.shown = -1;
    if (b.object && !b.path.empty() && !StillThere(b)) Resolve(clip->tracks[i], clip->name, b, false);
    if (blend > 0 && b.object) Read(clip->tracks[i].kind, *b.object, b.color, b.from);
  }
  Apply();
  UpdateLoopOnly();
}

void Animator::UpdateLoopOnly() {
  loopOnly_ = false;
  const AnimationClip* clip = st_ ? st_->clip.get() : nullptr;
  if (!clip || clip->tracks.size() != 1 || !clip->events.empty() || !st_->loop || !(clip->length > 0)) return;
  const AnimationTrack& tr = clip->tracks[0];
  if (tr.kind != Kind::Sprite || !tr.target.empty() || tr.keys.empty() || !(tr.framesPerSecond > 0)) return;
  if (!live_ || !live_[0].object || !live_[0].sprite) return;
  for (const auto& t : controller->transitions)
    if (t.from < 0 || t.from == state_) return;
  loopOnly_ = true;
  loopShown_ = live_[0].shown;
  loopFrames_ = static_cast<int>(tr.keys.size());
  loopFps_ = tr.framesPerSecond;
  loopLength_ = clip->length;
  loopSpeed_ = st_->speed;
  loopKeys_ = tr.keys.data();
  loopSprite_ = live_[0].sprite;
}

// Advance and Apply for a loopOnly_ state, step for step the same arithmetic.
inline void Animator::StepLoopOnly(float dt) {
  float step = dt * speed * loopSpeed_;
  if (!(step > 0 && step <= std::numeric_limits<float>::max())) return;  // not NaN, not infinite
  if (blendLength_ > 0) {
    blendTime_ += step;
    if (blendTime_ >= blendLength_) blendLength_ = 0;
  }
  time_ += step;
  if (time_ >= loopLength_) {
    // Within one more length the remainder is the plain difference, and exactly fmod's (both
    // are exact there); fmod itself is slow for a crowd.
    time_ = time_ < 2 * loopLength_ ? time_ - loopLength_ : std::fmod(time_, loopLength_);
  }
  atStart_ = false;
  int idx = static_cast<int>(time_ * loopFps_);
  if (idx >= loopFrames_) idx %= loopFrames_;
  if (idx == loopShown_) return;
  // The binding's `shown` is not read again before Enter or Bind sets it afresh.
  loopShown_ = idx;
  *loopSprite_ = loopKeys_[idx].sprite;
}

void Animator::OnFrame() {
  const float dt = unscaledTime ? Time().unscaledDeltaTime : Time().deltaTime;
  if (loopOnly_ && controller == bound_)
    StepLoopOnly(dt);
  else
    Advance(dt);
}

RunStepper Animator::Stepper() const {
  return [](const FrameRun& run) {
    const float scaled = Time().deltaTime, unscaled = Time().unscaledDeltaTime;
    return Scene::StepRun<Animator>(run, [scaled, unscaled](Animator& a, SceneObject&) {
      const float dt = a.unscaledTime ? unscaled : scaled;
      if (a.loopOnly_ && a.controller == a.bound_)
        a.StepLoopOnly(dt);
      else
        a.Advance(dt);
    });
  };
}

bool Animator::Holds(const AnimatorController::Condition& c) const {
  const Param& p = params_[c.parameter];
  float x = p.type == ParamType::Float ? p.f : static_cast<float>(p.i);
  switch (c.op) {
    case Op::Trigger: return p.i != 0;
    case Op::BoolIs: return (p.i != 0) == (c.value != 0);
    case Op::Equals: return x == c.value;
    case Op::NotEquals: return x != c.value;
    case Op::Greater: return x > c.value;
    case Op::Less: return x < c.value;
  }
  return false;
}

bool Animator::EvaluateTransitions(bool clipEnded) {
  for (const auto& t : controller->transitions) {
    if (t.from >= 0 && t.from != state_) continue;
    if (t.onClipEnd && !clipEnded) continue;
    bool holds = true, onTrigger = false;
    for (const auto& c : t.conditions) {
      if (!Holds(c)) {
        holds = false;
        break;
      }
      onTrigger |= c.op == Op::Trigger;
    }
    if (!holds) continue;
    // "From any state" would otherwise restart the state it leads to on every frame.
    if (t.from < 0 && t.to == state_ && !onTrigger) continue;
    for (const auto& c : t.conditions)
      if (c.op == Op::Trigger) params_[c.parameter].i = 0;  // a trigger is used up by the switch
    Enter(t.to, t.blend);
    return true;
  }
  return false;
}

// Calls the events in (from, to] of one pass, or [from, to] when from is the start of a pass.
// Returns true when a handler switched the state (the rest of the walk is moot).
bool Animator::FireEvents(const AnimationClip& clip, float from, float to, bool fromStart, int serial) {
  for (const auto& ev : clip.events) {
    if (ev.time < from || (ev.time == from && !fromStart)) continue;
    if (ev.time > to) break;
    if (ev.component.empty()) {
      bool found = false;
      for (const auto& c : object().components()) {
        const HandlerTable* table = c->Handlers();
        if (const Handler* h = table ? table->Find(ev.handler) : nullptr) {
          (*h)(*c, ev.arg);
          found = true;
          break;
        }
      }
      if (!found)
        Log::Error("Animator on '" + object().Path() + "', clip '" + clip.name + "': no component has handler " +
                   ev.handler);
    } else {
      HandlerRef{&object(), ev.component, ev.handler, ev.arg}.Invoke();
    }
    if (enterSerial_ != serial || bound_ != controller) return true;
  }
  return false;
}

void Animator::Advance(float dt) {
  if (loopOnly_ && controller == bound_) return StepLoopOnly(dt);
  if (controller != bound_) Bind();
  if (!controller || controller->states.empty()) return;
  if (state_ < 0) Enter(controller->defaultState, 0);
  if (!controller->transitions.empty()) EvaluateTransitions(ended_);  // a finished clip may still wait
  const auto& st = *st_;
  float step = dt * speed * st.speed;
  if (!(step > 0)) return;  // 0 (or a backwards speed) holds the pose: nothing moves, nothing fires
  if (!std::isfinite(step)) return;  // an infinite speed would make the clip time NaN, then an index
  if (blendLength_ > 0) {
    blendTime_ += step;
    if (blendTime_ >= blendLength_) blendLength_ = 0;
  }
  const AnimationClip* clip = st.clip.get();
  float len = clip ? clip->length : 0;
  bool loop = st.loop && len > 0;
  float prev = time_;
  bool clipEnded = false;
  int passes = 0;  // ends of the clip crossed in this step
  const bool wasEnded = ended_;
  if (wasEnded) {
    clipEnded = true;  // a finished clip stays finished: its end transitions may hold later
  } else if (!loop) {
    time_ = std::min(prev + step, len);
    clipEnded = ended_ = time_ >= len;
  } else {
    time_ = prev + step;
    if (time_ >= len) {
      passes = static_cast<int>(std::min(time_ / len, 16.0f));
      time_ = std::fmod(time_, len);
      clipEnded = true;
    }
  }
  const bool fromStart = atStart_;
  atStart_ = false;
  if (clip && !clip->events.empty() && !wasEnded) {
    const int serial = enterSerial_;
    if (passes == 0) {
      if (FireEvents(*clip, prev, time_, fromStart, serial)) return;
    } else {
      // Each pass the step went through fires its events once; a step longer than many
      // passes (a huge frame) fires a bounded number of them.
      if (FireEvents(*clip, prev, len, fromStart, serial)) return;
      for (int p = 1; p < passes; ++p)
        if (FireEvents(*clip, 0, len, true, serial)) return;
      if (FireEvents(*clip, 0, time_, true, serial)) return;
    }
  }
  Apply();
  if (clipEnded && !controller->transitions.empty()) EvaluateTransitions(true);
}

void Animator::Apply() {
  if (!st_ || !st_->clip || !live_) return;
  const auto& st = *st_;
  const auto& tracks = st.clip->tracks;
  const float w = blendLength_ > 0 ? blendTime_ / blendLength_ : 1;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const AnimationTrack& tr = tracks[i];
    Binding& b = live_[i];
    if (tr.keys.empty()) continue;
    if (!tr.target.empty() && (!b.object || !StillThere(b))) {
      // The part is gone (or never came): look for one of that name again.
      if (!Resolve(tr, st.clip->name, b, false)) continue;
      b.shown = -1;
    } else if (!b.object) {
      continue;
    }
    if (tr.kind == Kind::Sprite || tr.kind == Kind::Active) {
      int n = static_cast<int>(tr.keys.size());
      int idx;
      if (tr.framesPerSecond > 0) {
        idx = static_cast<int>(time_ * tr.framesPerSecond);  // time is never negative
        if (idx >= n) idx = st.loop ? idx % n : n - 1;
      } else {
        idx = KeyAt(tr, b.cursor, time_);
      }
      // Only a new key touches the target (hundreds of animated competitors).
      if (idx == b.shown) continue;
      b.shown = idx;
      if (tr.kind == Kind::Sprite)
        *b.sprite = tr.keys[idx].sprite;
      else
        b.object->SetActive(tr.keys[idx].v[0] != 0);
      continue;
    }
    float v[4];
    Sample(tr, b.cursor, time_, v);
    if (w < 1)
      for (int k = 0; k < tr.width; ++k) v[k] = b.from[k] + (v[k] - b.from[k]) * w;
    SceneObject& o = *b.object;
    switch (tr.kind) {
      case Kind::Position: o.localPosition = {v[0], v[1], v[2]}; break;
      case Kind::Scale: o.localScale = {v[0], v[1], v[2]}; break;
      case Kind::Rotation: o.localRotation = v[0]; break;
      case Kind::Color:
        b.color->r = v[0], b.color->g = v[1], b.color->b = v[2];
        if (tr.width == 4) b.color->a = v[3];
        break;
      case Kind::Alpha: b.color->a = v[0]; break;
      case Kind::Rect: o.rect = o.Placed({v[0], v[1], v[2], v[3]}); break;
      case Kind::Sprite:
      case Kind::Active: break;
    }
  }
}

}  // namespace engine
