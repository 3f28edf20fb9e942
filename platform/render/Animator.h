#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// A clip: sprite frames and/or transform keyframes over time, with named events.
struct AnimationClip {
  std::string name;
  std::vector<std::string> frames;  // sprite names, shown in turn
  float framesPerSecond = 10;
  bool loop = true;
  float length = 0;  // seconds; 0 = frames.size() / framesPerSecond

  struct Key {
    float time = 0;
    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    float alpha = 1;
  };
  // Transform keys, linear between keys; empty = the clip moves nothing.
  std::vector<Key> keys;
  bool animatePosition = false, animateScale = false, animateAlpha = false;

  struct Event {
    float time = 0;
    std::string component;  // on the animated object
    std::string handler;
    int arg = 0;
  };
  std::vector<Event> events;

  float Length() const;
};

// States with clips and transitions on parameters (trigger, int, bool).
struct AnimatorController {
  struct State {
    std::string name;
    AnimationClip clip;
  };
  struct Transition {
    std::string from;  // "" = from any state
    std::string to;
    std::string parameter;
    enum class Op { Trigger, IntEquals, BoolIs, OnClipEnd } op = Op::Trigger;
    int value = 0;
  };
  std::vector<State> states;
  std::vector<Transition> transitions;
  std::string defaultState;
  const State* FindState(const std::string& name) const;
};

class Animator : public Component {
  ENGINE_COMPONENT(Animator)
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;  // playback speed

  void SetTrigger(const std::string& name);
  void SetInteger(const std::string& name, int v);
  void SetBool(const std::string& name, bool v);
  int GetInteger(const std::string& name) const;
  bool GetBool(const std::string& name) const;
  const std::string& currentState() const { return state_; }
  float stateTime() const { return time_; }

  void OnFirstFrame() override;
  void OnFrame() override;
  // Advances by dt seconds of game time times speed (OnFrame uses the frame's duration).
  void Advance(float dt);

 private:
  void Enter(const std::string& state);
  void EvaluateTransitions(bool clipEnded);
  void Apply();
  std::string state_;
  const AnimatorController::State* stateDef_ = nullptr;  // cached lookup of state_
  int shownFrame_ = -1;                                  // sprite frame last written
  float time_ = 0;
  std::map<std::string, int> ints_;
  std::map<std::string, bool> bools_;
  std::map<std::string, bool> triggers_;
};

}  // namespace engine
