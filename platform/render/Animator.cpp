#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/FrameClock.h"
#include "platform/engine/Handlers.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Image.h"

namespace engine {

float AnimationClip::Length() const {
  if (length > 0) return length;
  float l = 0;
  if (!frames.empty() && framesPerSecond > 0) l = static_cast<float>(frames.size()) / framesPerSecond;
  if (!keys.empty()) l = std::max(l, keys.back().time);
  return l;
}

const AnimatorController::State* AnimatorController::FindState(const std::string& name) const {
  for (auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::SetTrigger(const std::string& name) { triggers_[name] = true; }
void Animator::SetInteger(const std::string& name, int v) { ints_[name] = v; }
void Animator::SetBool(const std::string& name, bool v) { bools_[name] = v; }
int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}
bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::OnFirstFrame() {
  if (!controller || !state_.empty()) return;
  std::string first = controller->defaultState;
  if (first.empty() && !controller->states.empty()) first = controller->states.front().name;
  Enter(first);
}

void Animator::OnFrame() { Advance(Time().deltaTime); }

void Animator::Enter(const std::string& state) {
  state_ = state;
  stateDef_ = controller ? controller->FindState(state_) : nullptr;
  shownFrame_ = -1;
  time_ = 0;
  Apply();
}

void Animator::EvaluateTransitions(bool clipEnded) {
  if (!controller) return;
  for (auto& t : controller->transitions) {
    if (!t.from.empty() && t.from != state_) continue;
    if (t.to == state_ && t.from.empty() && t.op != AnimatorController::Transition::Op::Trigger) continue;
    bool go = false;
    switch (t.op) {
      case AnimatorController::Transition::Op::Trigger: {
        auto it = triggers_.find(t.parameter);
        if (it != triggers_.end() && it->second) {
          it->second = false;
          go = true;
        }
        break;
      }
      case AnimatorController::Transition::Op::IntEquals: go = GetInteger(t.parameter) == t.value; break;
      case AnimatorController::Transition::Op::BoolIs: go = GetBool(t.parameter) == (t.value != 0); break;
      case AnimatorController::Transition::Op::OnClipEnd: go = clipEnded; break;
    }
    if (go) {
      Enter(t.to);
      return;
    }
  }
}

void Animator::Advance(float dt) {
  if (!controller) return;
  if (state_.empty()) OnFirstFrame();
  if (!controller->transitions.empty()) EvaluateTransitions(false);
  const auto* st = stateDef_;
  if (!st) return;
  const AnimationClip& clip = st->clip;
  float len = clip.Length();
  float prev = time_;
  time_ += dt * speed;
  // Events whose time was crossed in this step, wrapping for loops.
  if (!clip.events.empty() && len > 0 && dt * speed > 0) {
    float a = prev, b = time_;
    std::string stateBefore = state_;
    for (auto& ev : clip.events) {
      float t = ev.time;
      bool crossed = (t >= a && t < b) || (clip.loop && b >= len && t < b - len);
      if (crossed) {
        HandlerRef{&object(), ev.component, ev.handler, ev.arg}.Invoke();
        if (state_ != stateBefore) return;  // the handler moved us on
      }
    }
  }
  bool ended = false;
  if (len > 0 && time_ >= len) {
    if (clip.loop)
      time_ = std::fmod(time_, len);
    else {
      time_ = len;
      ended = true;
    }
  }
  Apply();
  if (ended) EvaluateTransitions(true);
}

void Animator::Apply() {
  if (!controller || !HasObject()) return;
  const auto* st = stateDef_;
  if (!st) return;
  const AnimationClip& clip = st->clip;
  if (!clip.frames.empty()) {
    size_t n = clip.frames.size();
    // A non-finite or negative time (a NaN speed) shows the first frame, never a wild index.
    const double frame = std::floor(static_cast<double>(time_) * clip.framesPerSecond);
    size_t idx = clip.framesPerSecond > 0 && frame >= 0 && frame < 1e15 ? static_cast<size_t>(frame) : 0;
    idx = clip.loop ? idx % n : std::min(idx, n - 1);
    // Only a new frame touches the sprite (hundreds of animated competitors).
    if (static_cast<int>(idx) != shownFrame_) {
      shownFrame_ = static_cast<int>(idx);
      const std::string& f = clip.frames[idx];
      if (auto* sd = object().GetComponent<SpriteDisplay>())
        sd->sprite = f;
      else if (auto* img = object().GetComponent<Image>())
        img->sprite = f;
    }
  }
  if (!clip.keys.empty()) {
    const auto& ks = clip.keys;
    AnimationClip::Key k = ks.front();
    if (time_ >= ks.back().time) {
      k = ks.back();
    } else {
      for (size_t i = 1; i < ks.size(); ++i) {
        if (time_ < ks[i].time) {
          const auto& a = ks[i - 1];
          const auto& b = ks[i];
          float span = b.time - a.time;
          float u = span > 0 ? (time_ - a.time) / span : 1;
          auto lerp = [u](float x, float y) { return x + (y - x) * u; };
          k.localPosition = {lerp(a.localPosition.x, b.localPosition.x), lerp(a.localPosition.y, b.localPosition.y),
                             lerp(a.localPosition.z, b.localPosition.z)};
          k.localScale = {lerp(a.localScale.x, b.localScale.x), lerp(a.localScale.y, b.localScale.y),
                          lerp(a.localScale.z, b.localScale.z)};
          k.alpha = lerp(a.alpha, b.alpha);
          break;
        }
      }
    }
    if (clip.animatePosition) object().localPosition = k.localPosition;
    if (clip.animateScale) object().localScale = k.localScale;
    if (clip.animateAlpha) {
      if (auto* sd = object().GetComponent<SpriteDisplay>()) sd->color.a = k.alpha;
      if (auto* img = object().GetComponent<Image>()) img->color.a = k.alpha;
    }
  }
}

}  // namespace engine
