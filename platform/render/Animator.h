#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {

class SceneObject;

// How a key's value moves towards the next key's value.
enum class Ease : uint8_t { Linear, EaseIn, EaseOut, EaseInOut, Step };
// u in [0, 1] shaped by the easing (Step holds 0 until the next key).
float ApplyEase(Ease e, float u);

// One animated property of the animated object or of an object below it.
struct AnimationTrack {
  enum class Kind : uint8_t { Position, Scale, Rotation, Color, Alpha, Sprite, Active, Rect };
  Kind kind = Kind::Position;
  // Path of child names below the animated object ("card/caption"); "" = the object itself.
  std::string target;
  // Numbers per key: position and scale 3, rotation and alpha 1, colour 3 (rgb) or 4 (rgba),
  // rect 4 (x, y, w, h: UI objects place themselves by rect, not by transform).
  int width = 1;
  struct Key {
    float time = 0;
    float v[4]{};        // numeric value (active: v[0] != 0)
    std::string sprite;  // sprite keys
    Ease ease = Ease::Linear;  // towards the next key
  };
  std::vector<Key> keys;  // by time
  // Sprite tracks made from a frame list: frame i shows from i / fps on (computed, not
  // searched, so that a long crowd of identical swimmers stays cheap).
  float framesPerSecond = 0;
};

// A clip: tracks over time, with named events.
struct AnimationClip {
  std::string name;
  float length = 0;  // seconds
  std::vector<AnimationTrack> tracks;

  // Calls a handler of a component on the animated object when playback passes `time`.
  struct Event {
    float time = 0;
    std::string component;  // "" = the first component of the object that has the handler
    std::string handler;
    int arg = 0;
  };
  std::vector<Event> events;  // by time

  float Length() const { return length; }
  // A clip that shows the sprites in turn at fps frames a second.
  static AnimationClip Frames(std::string name, const std::vector<std::string>& frames, float fps);
};

// States with clips, parameters, and transitions on them.
struct AnimatorController {
  struct Parameter {
    enum class Type : uint8_t { Trigger, Bool, Int, Float };
    std::string name;
    Type type = Type::Int;
    float defaultValue = 0;
  };
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    bool loop = true;
    float speed = 1;  // times the animator's speed
  };
  struct Condition {
    enum class Op : uint8_t { Trigger, BoolIs, Equals, NotEquals, Greater, Less };
    int parameter = 0;  // index into parameters
    Op op = Op::Trigger;
    float value = 0;
  };
  struct Transition {
    int from = -1;  // state index; -1 = from any state (never into the state it is in, unless on a trigger)
    int to = 0;
    std::vector<Condition> conditions;  // all must hold
    bool onClipEnd = false;             // also waits for the end of the clip (each pass for a loop)
    // Seconds over which position, scale, rotation and colour move from the pose held at the
    // switch into the new clip; 0 = an immediate switch.
    float blend = 0;
  };
  std::string name;
  std::vector<Parameter> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
  int defaultState = 0;

  int FindState(std::string_view name) const;      // -1 when missing
  int FindParameter(std::string_view name) const;  // -1 when missing
};

class Animator : public Component {
  ENGINE_COMPONENT(Animator)
 public:
  Animator() = default;
  Animator(const Animator& o);  // configuration and parameter values, not the playing state

 private:
  // What every frame reads, first and together (a crowd of animators steps each frame).
  // The crowd's case: the state's clip is one looping frame-list sprite track on the object
  // itself, with no events and no transition that can leave the state. Its frame is computed
  // from the time and the sprite written only when the frame changes.
  bool loopOnly_ = false;
  bool atStart_ = false;  // no step since the state was entered: events at 0 are still due
  float time_ = 0;
  float blendLength_ = 0;
  float loopSpeed_ = 1, loopLength_ = 0, loopFps_ = 0;
  int loopFrames_ = 0;
  int loopShown_ = -1;  // frame last written (instead of the binding's `shown` while loopOnly_)

 public:
  float speed = 1;  // playback speed; 0 holds the pose
  // Plays on real time, also while game time stands still (a scene's cover must lift over a
  // panel that stops the race).
  bool unscaledTime = false;
  // Set from code, or by name through `controllerName` (resolved at OnCreate).
  std::shared_ptr<const AnimatorController> controller;

 private:
  std::shared_ptr<const AnimatorController> bound_;  // what params_ and bindings_ were made for
  const AnimationTrack::Key* loopKeys_ = nullptr;
  std::string* loopSprite_ = nullptr;
  // A track's target, found once when its state is first entered.
  struct Binding {
    SceneObject* object = nullptr;
    Color* color = nullptr;         // colour and alpha tracks
    std::string* sprite = nullptr;  // sprite tracks
    int cursor = 0;                 // key last used (keys are searched from here)
    int shown = -1;                 // sprite key last written
    float from[4]{};                // pose at the start of a blend
    // A target below the object: each object on the way and its id, checked before each
    // write (a part of a panel can be destroyed while the panel plays).
    std::vector<std::pair<SceneObject*, uint64_t>> path;
  };
  const AnimatorController::State* st_ = nullptr;  // the current state of bound_
  Binding* live_ = nullptr;                        // its bindings, by track
  int state_ = -1;
  float blendTime_ = 0;
  bool ended_ = false;  // a non-looping clip reached its end

 public:
  std::string controllerName;  // an animation data file (see AnimationAssets.h)

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetInteger(std::string_view name, int v);
  void SetBool(std::string_view name, bool v);
  void SetFloat(std::string_view name, float v);
  int GetInteger(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  // Switches to a state at once (false when the controller has no such state).
  bool Play(std::string_view state);

  const std::string& currentState() const;
  float stateTime() const { return time_; }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  RunStepper Stepper() const override;
  // Advances by dt seconds of game time times speed (OnFrame uses the frame's duration).
  void Advance(float dt);

 private:
  struct Param {
    std::string name;
    AnimatorController::Parameter::Type type;
    int i = 0;
    float f = 0;
  };
  struct StateBindings {
    bool made = false;
    std::vector<Binding> tracks;  // by track index of the state's clip
  };

  void ResolveName();
  void Bind();
  Param* FindParam(std::string_view name);
  const Param* FindParam(std::string_view name) const;
  Param& ParamFor(std::string_view name, AnimatorController::Parameter::Type type);
  void Enter(int state, float blend);
  bool EvaluateTransitions(bool clipEnded);
  bool Holds(const AnimatorController::Condition& c) const;
  bool FireEvents(const AnimationClip& clip, float from, float to, bool fromStart, int serial);
  StateBindings& BindingsFor(int state);
  bool Resolve(const AnimationTrack& tr, const std::string& clipName, Binding& b, bool report);
  bool StillThere(const Binding& b) const;
  void Apply();
  void UpdateLoopOnly();
  void StepLoopOnly(float dt);

  std::vector<Param> params_;  // the controller's parameters by index, then names only code uses
  std::vector<StateBindings> bindings_;  // per state, made on first entry
  std::string triedName_;                // the name last looked up
  int enterSerial_ = 0;  // counts entries, so that an event handler's switch stops the walk
};

}  // namespace engine
