#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/engine/Handlers.h"

namespace engine {

class SceneObject;
class Scene;
class FieldVisitor;
class Component;
class Description;

// One entry of a scene's frame step list.
struct FrameStep {
  Component* component;
  SceneObject* object;
};
// A run of the list whose components are all of one type, for that type's RunStepper.
struct FrameRun {
  const FrameStep* steps;
  size_t count;
  // Every component of the run was live (enabled, started, on an active object) when it was
  // last checked, and nothing that decides liveness has changed since: that holds while the
  // scene's change count `*liveness` is still `liveAt`.
  bool allLive;
  const uint64_t* liveness;
  uint64_t liveAt;
};
// Steps a run of components of one type in list order, as their OnFrame calls would, with no
// virtual call each (see Scene::StepRun); returns how many of them were live.
using RunStepper = size_t (*)(const FrameRun& run);

// Behaviour attached to a scene object. The engine calls the steps while the object is active
// in the hierarchy and the component is enabled:
//   OnCreate      once, when the component joins its scene (a copy: at once, when copied)
//   OnEnable      when it becomes active and enabled (after OnCreate if it starts so)
//   OnDisable     when it stops being active or enabled
//   OnFirstFrame  once, before its first OnFrame
//   OnFrame       every frame
class Component {
 public:
  virtual ~Component() = default;
  virtual std::string_view TypeName() const = 0;
  // Each component copies itself explicitly; the copy is not yet attached to any object.
  virtual std::unique_ptr<Component> Clone() const = 0;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnFirstFrame() {}
  // The default does nothing and marks the component as having no frame step, so the scene
  // stops calling it.
  virtual void OnFrame() { frameless_ = true; }
  // A type that steps in crowds (the copies of one template) can step a whole run at once;
  // nullptr steps each component by OnFrame.
  virtual RunStepper Stepper() const { return nullptr; }
  virtual void OnDestroy() {}
  // App lifecycle: paused = true when the app goes to the background, false when it returns.
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnAppQuit() {}
  // Tap on this object's collider area.
  virtual void OnTap() {}

  // The type's fields, class-level fields and handlers (see Description.h).
  virtual const Description& Describe() const = 0;
  // Named public operations, for buttons, animation events and scripts.
  const HandlerTable* Handlers() const;
  // The fields that scene files set (see Fields.h). Called before OnCreate.
  void VisitFields(FieldVisitor& v);

  SceneObject& object() const { return *object_; }
  Scene& scene() const;
  bool HasObject() const { return object_ != nullptr; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool ActiveAndEnabled() const;
  bool started() const { return started_; }

 protected:
  Component() = default;
  // Copies keep configuration, not attachment or lifecycle state.
  Component(const Component& o) : enabled_(o.enabled_), frameless_(o.frameless_) {}
  Component& operator=(const Component&) = delete;

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable was the last of OnEnable/OnDisable called
  bool frameless_ = false;      // its OnFrame is the default one (nothing to do)
  bool destroyCalled_ = false;
};

// Declares TypeName and Clone for a component class copied with its copy constructor, and
// its description, which the class's source file defines (see Description.h).
#define ENGINE_COMPONENT(Type)                                                         \
 public:                                                                               \
  static constexpr std::string_view kTypeName = #Type;                                 \
  std::string_view TypeName() const override { return kTypeName; }                     \
  std::unique_ptr<::engine::Component> Clone() const override {                        \
    return std::make_unique<Type>(*this);                                              \
  }                                                                                    \
  static const ::engine::Description description;                                      \
  const ::engine::Description& Describe() const override { return description; }

}  // namespace engine
