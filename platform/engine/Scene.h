#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/SceneObject.h"

namespace engine {

// The objects of one loaded scene and the frame step over them.
//
// Structure never changes under a running frame step: Copy() queues the copy (its OnCreate
// runs at once; it joins the object list at the end of the frame and gets OnFirstFrame in the
// next one), and Destroy() marks the object, which is removed at the end of the frame after
// every frame step has run.
class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }

  // Builds an object directly into the scene (scene building and tests).
  SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  // Deep copy of an object with its children and components, named template name + "(Clone)".
  // References to other objects are copied as they are.
  SceneObject* Copy(const SceneObject& tmpl);
  SceneObject* Copy(const SceneObject& tmpl, SceneObject* parent);
  // The object marked as the template of that name (active or not), and a copy of it (under
  // the template's parent unless given); nullptr when there is no such template.
  SceneObject* FindTemplate(std::string_view name) const;
  SceneObject* CopyTemplate(std::string_view name, SceneObject* parent = nullptr);
  // Between frames: a copy made since the last frame joins the object list at once, as an
  // object made by Create does, and so gets its first frame and its frame step in the coming
  // frame (a card a service puts up between frames). Inside a frame it waits as usual.
  void JoinNow(SceneObject* copy);
  // Marks the object and its children; they are removed at the end of the frame.
  void Destroy(SceneObject* obj);

  // Searches in creation order, copies made during this frame last. Without includeInactive
  // only objects active in the hierarchy are found; destroyed-but-not-yet-removed objects are
  // still found until the frame ends.
  SceneObject* Find(std::string_view name, bool includeInactive = false) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllByName(std::string_view name) const;
  // Every component of type T, in creation order of their objects.
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    // The components of each type asked for are listed once per change of the object or
    // component lists (a camera looked up every frame costs no walk over the crowd).
    TypeList& list = typeLists_[std::type_index(typeid(T))];
    if (list.version != version_) {
      list.all.clear();
      for (auto& o : objects_)
        for (auto& c : o->components())
          if (T* t = dynamic_cast<T*>(c.get())) list.all.push_back({c.get(), t});
      list.version = version_;
    }
    std::vector<T*> out;
    for (auto& [c, t] : list.all)
      if (includeInactive || c->object().ActiveInHierarchy()) out.push_back(static_cast<T*>(t));
    return out;
  }
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (!includeInactive && !o->ActiveInHierarchy()) continue;
      for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  Component* FindComponentByName(std::string_view typeName, bool includeInactive = false) const;

  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  size_t PendingCopies() const { return pending_.size(); }

  // Runs OnCreate/OnEnable for everything built so far; later additions run them at once.
  void Start();
  bool started() const { return started_; }
  // One frame: first-frame steps, frame steps, timers, then structural changes.
  void RunFrame(float deltaTime);
  bool inFrame() const { return inFrame_; }

  // Timed callbacks in scaled game time, owned by a component and cancelled with its object.
  uint64_t After(Component* owner, double seconds, std::function<void()> fn);
  void Cancel(uint64_t timerId);
  size_t TimerCount() const { return timers_.size(); }

  // The button that a tap on the race field presses (Space/Enter, headless `tap`).
  SceneObject* primaryButton = nullptr;

  // Dispatches the app lifecycle to every active component.
  void BroadcastAppPause(bool paused);
  void BroadcastAppQuit();
  // The body of a type's RunStepper: step(T&, SceneObject&) for each component of the run
  // that is live, in order. While the run is known to be all live the checks are skipped;
  // from the first change of liveness on (a step may disable or deactivate a later one) each
  // component is checked again.
  template <class T, class Fn>
  static size_t StepRun(const FrameRun& run, Fn&& step) {
    constexpr size_t kAhead = 3;  // a crowd's components and objects lie all over the heap
    const FrameStep* const s = run.steps;
    const size_t n = run.count;
    size_t i = 0;
    if (run.allLive) {
      const size_t ahead = n > kAhead ? n - kAhead : 0;
      for (; i < ahead && *run.liveness == run.liveAt; ++i) {
        Prefetch(s[i + kAhead]);
        step(static_cast<T&>(*s[i].component), *s[i].object);
      }
      for (; i < n && *run.liveness == run.liveAt; ++i) step(static_cast<T&>(*s[i].component), *s[i].object);
      if (i == n) return n;
    }
    size_t live = i;
    for (; i < n; ++i) {
      if (i + kAhead < n) Prefetch(s[i + kAhead]);
      if (!Live(*s[i].component, *s[i].object)) continue;
      ++live;
      step(static_cast<T&>(*s[i].component), *s[i].object);
    }
    return live;
  }
  // Tears the scene down (OnDisable/OnDestroy for everything); the destructor does it too.
  void Unload();

 private:
  friend class SceneObject;
  friend class Component;
  void Activate(SceneObject& o);             // OnCreate/OnEnable as needed
  void Deactivate(SceneObject& o);           // OnDisable as needed
  void ComponentAttached(SceneObject& o, Component& c);
  void ComponentEnabledChanged(Component& c);
  void RemoveDestroyed();
  void TearDown(SceneObject& o);
  void ForEachActive(const std::function<void(Component&)>& fn);
  template <class Fn>
  void Each(Fn&& fn) const;  // fn(SceneObject&) -> bool: false stops
  std::unique_ptr<SceneObject> DeepCopy(const SceneObject& src, SceneObject* parent, bool root);
  // The object list or a component list changed: the frame step list is rebuilt and the
  // first-frame pass looks again.
  void Changed() {
    stepsDirty_ = true;
    ++liveness_;
    maybeUnstarted_ = true;
    ++version_;
  }
  void RebuildSteps();
  void RunFirstFrames();
  static bool Live(const Component& c, const SceneObject& o) {
    return c.enabled_ && c.started_ && !c.frameless_ && o.ActiveInHierarchy();
  }
  static void Prefetch(const FrameStep& st) {
    __builtin_prefetch(st.component);
    __builtin_prefetch(reinterpret_cast<const char*>(st.component) + 64);
    __builtin_prefetch(st.object);
  }

  struct Timer {
    uint64_t id;
    Component* owner;
    double remaining;
    std::function<void()> fn;
  };

  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::unique_ptr<SceneObject>> pending_;
  std::vector<Timer> timers_;
  uint64_t nextTimer_ = 1;
  bool started_ = false;
  bool inFrame_ = false;
  bool unloading_ = false;
  bool anyDestroyed_ = false;

  // The frame step list: every component with a frame step, in object order, except that a
  // run of objects made alike (the copies of one template) steps one component type at a
  // time across the run. Liveness (enabled, started, active) is checked at each call, except
  // in a run known to be all live or none live (see liveness_).
  std::vector<FrameStep> steps_;
  // The list in runs of one component type; a run whose type has a RunStepper is stepped by
  // one call.
  struct Run {
    size_t begin, end;
    RunStepper stepper;
    size_t live = 0;  // how many of it were live at liveness count liveAt
    uint64_t liveAt = 0;
  };
  std::vector<Run> runs_;
  // Counts changes that can make a component start or stop stepping: enabled, active in the
  // hierarchy, first frame taken. Each run remembers how many of it were live at which count.
  uint64_t liveness_ = 1;
  // Components by type for FindComponents, valid while `version` is the scene's.
  struct TypeList {
    uint64_t version = 0;
    std::vector<std::pair<Component*, void*>> all;  // the component, and it as the type asked for
  };
  uint64_t version_ = 1;
  mutable std::unordered_map<std::type_index, TypeList> typeLists_;
  bool stepsDirty_ = true;
  // Some component may still be waiting for its first frame.
  bool maybeUnstarted_ = true;
};

}  // namespace engine
