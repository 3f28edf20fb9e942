#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Scene;

// A thing in a scene: name, tag, active flag, parent, transform and owned components.
// World objects use the transform; UI objects (children of a Canvas) place themselves with
// `rect`, in canvas units relative to the parent's rect (top-left origin, y down).
class SceneObject {
  // What every frame reads of a crowd of objects (the active check, a move), first and together.
  SceneObject* parent_ = nullptr;
  bool active_ = true;
  bool destroyed_ = false;
  bool tornDown_ = false;  // OnDisable/OnDestroy have run for its removal
  bool live_ = false;      // part of the scene's object list (not a queued copy)

 public:
  // Transform. Local values are relative to the parent; world values compose the chain.
  Vec3 localPosition{};
  Vec3 localScale{1, 1, 1};
  float localRotation = 0;  // degrees about z

  SceneObject(Scene* scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  std::string tag;
  uint64_t id() const { return id_; }
  // A template is the original that copies are made from (Scene::CopyTemplate); code that
  // clears copies away keeps it by this mark. Copies are never templates.
  bool isTemplate = false;

  // Active flags.
  bool activeSelf() const { return active_; }
  bool ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (!o->active_) return false;
    return true;
  }
  void SetActive(bool on);

  // Hierarchy.
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  void SetParent(SceneObject* p);  // keeps local values
  // Path of names from the root, joined by "/".
  std::string Path() const;

  // World values compose the chain of local values.
  Vec3 position() const { return parent_ ? PositionUnderParent() : localPosition; }
  void SetPosition(const Vec3& world);
  Vec3 lossyScale() const;
  float rotation() const;
  // position(), lossyScale() and rotation() in one walk up the chain.
  void WorldPose(Vec3& position, Vec3& scale, float& rotation) const;
  // Moves along the object's own axes (rotation and the parent's scale apply).
  void Translate(const Vec3& delta) {
    if (!parent_ && localRotation == 0) {  // the common case: no trigonometry
      localPosition.x += delta.x;
      localPosition.y += delta.y;
      localPosition.z += delta.z;
      return;
    }
    TranslateTurned(delta);
  }

  // UI placement (see class comment).
  Rect rect{};
  Rect AbsoluteRect() const;
  // Where `rect` comes from when it is anchored (scene files): the top-left corner sits at
  // anchorMin (fractions of the parent's width and height) plus offsetMin, the bottom-right at
  // anchorMax plus offsetMax, in canvas units. Equal anchors keep a fixed size; anchors 0 and 1
  // stretch with the parent. `pivot` is the point of the rect that a file's `position` places.
  struct Anchors {
    Vec2 anchorMin{}, anchorMax{}, offsetMin{}, offsetMax{}, pivot{};
    // The parent size the object's plain rect was written for, when the anchors were made
    // from it (a window of another shape, ui/CanvasFit); zero otherwise.
    Vec2 reference{};
  };
  // Null for objects placed by `rect` alone (world objects, copies made by code).
  std::unique_ptr<Anchors> anchors;
  // Recomputes `rect` from the anchors for a parent rect of the given size.
  void ApplyAnchors(float parentWidth, float parentHeight);
  // A rect written for the reference layout (an animation's rect keys) moved to where the
  // anchors put the object in its parent now; Unplaced is the way back. Unchanged unless the
  // anchors were made from a plain rect.
  Rect Placed(Rect r) const;
  Rect Unplaced(Rect r) const;

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* Attach(std::unique_ptr<Component> c);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_) {
      if (!includeInactive && !ch->activeSelf()) continue;
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  Component* GetComponentByName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Scene& scene() const { return *scene_; }
  bool destroyed() const { return destroyed_; }

 private:
  friend class Scene;
  struct World {
    Vec3 position, scale;
    float rotation;
  };
  World WorldTransform() const;
  Vec3 PositionUnderParent() const;
  void TranslateTurned(const Vec3& delta);
  static Vec3 Place(const World& parent, const Vec3& local);
  void SetLocalFromWorld(const World& parent, const Vec3& world);
  void PropagateActive(bool wasActive);
  Scene* scene_;
  std::string name_;
  uint64_t id_;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
