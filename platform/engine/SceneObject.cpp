#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/engine/Scene.h"

namespace engine {

namespace {
std::atomic<uint64_t> nextId{1};
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

SceneObject::SceneObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), id_(nextId++) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool on) {
  if (active_ == on) return;
  bool was = ActiveInHierarchy();
  active_ = on;
  PropagateActive(was);
}

void SceneObject::PropagateActive(bool wasActive) {
  bool now = ActiveInHierarchy();
  if (now == wasActive) return;
  ++scene_->liveness_;
  if (now)
    scene_->Activate(*this);
  else
    scene_->Deactivate(*this);
}

void SceneObject::SetParent(SceneObject* p) {
  if (p == parent_ || p == this) return;
  for (SceneObject* a = p; a; a = a->parent_)
    if (a == this) return;  // would make a cycle
  bool was = ActiveInHierarchy();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  PropagateActive(was);
}

void SceneObject::ApplyAnchors(float parentWidth, float parentHeight) {
  if (!anchors) return;
  const Anchors& a = *anchors;
  const float x0 = parentWidth * a.anchorMin.x + a.offsetMin.x, y0 = parentHeight * a.anchorMin.y + a.offsetMin.y;
  const float x1 = parentWidth * a.anchorMax.x + a.offsetMax.x, y1 = parentHeight * a.anchorMax.y + a.offsetMax.y;
  rect = {x0, y0, x1 - x0, y1 - y0};
}

namespace {
Vec2 PlacementShift(const SceneObject& o) {
  const auto& a = o.anchors;
  if (!a || a->reference.x <= 0 || !o.parent() || a->anchorMin.x != a->anchorMax.x || a->anchorMin.y != a->anchorMax.y)
    return {};
  return {(o.parent()->rect.w - a->reference.x) * a->anchorMin.x, (o.parent()->rect.h - a->reference.y) * a->anchorMin.y};
}
}  // namespace

Rect SceneObject::Placed(Rect r) const {
  const Vec2 d = PlacementShift(*this);
  return {r.x + d.x, r.y + d.y, r.w, r.h};
}

Rect SceneObject::Unplaced(Rect r) const {
  const Vec2 d = PlacementShift(*this);
  return {r.x - d.x, r.y - d.y, r.w, r.h};
}

std::string SceneObject::Path() const {
  if (!parent_) return name_;
  return parent_->Path() + "/" + name_;
}

// The world transform in one walk up the chain. The arithmetic is exactly that of composing
// position, scale and rotation separately; an unrotated parent skips the trigonometry
// (cos 0 and sin 0 are exactly 1 and 0).
SceneObject::World SceneObject::WorldTransform() const {
  if (!parent_) return {localPosition, localScale, localRotation};
  World p = parent_->WorldTransform();
  return {Place(p, localPosition), {p.scale.x * localScale.x, p.scale.y * localScale.y, p.scale.z * localScale.z},
          p.rotation + localRotation};
}

Vec3 SceneObject::Place(const World& parent, const Vec3& local) {
  float lx = local.x * parent.scale.x, ly = local.y * parent.scale.y;
  float c = 1, s = 0;
  if (parent.rotation != 0) {
    float r = parent.rotation * kDegToRad;
    c = std::cos(r);
    s = std::sin(r);
  }
  return {parent.position.x + c * lx - s * ly, parent.position.y + s * lx + c * ly,
          parent.position.z + local.z * parent.scale.z};
}

void SceneObject::SetLocalFromWorld(const World& parent, const Vec3& world) {
  const Vec3& pp = parent.position;
  const Vec3& ps = parent.scale;
  float c = 1, s = 0;
  if (parent.rotation != 0) {
    float r = parent.rotation * kDegToRad;
    c = std::cos(r);
    s = std::sin(r);
  }
  float dx = world.x - pp.x, dy = world.y - pp.y;
  float lx = c * dx + s * dy, ly = -s * dx + c * dy;
  localPosition = {ps.x != 0 ? lx / ps.x : 0, ps.y != 0 ? ly / ps.y : 0,
                   ps.z != 0 ? (world.z - pp.z) / ps.z : 0};
}

void SceneObject::WorldPose(Vec3& position, Vec3& scale, float& rotation) const {
  World w = WorldTransform();
  position = w.position;
  scale = w.scale;
  rotation = w.rotation;
}

Vec3 SceneObject::PositionUnderParent() const {
  return Place(parent_->WorldTransform(), localPosition);
}

void SceneObject::SetPosition(const Vec3& world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  SetLocalFromWorld(parent_->WorldTransform(), world);
}

Vec3 SceneObject::lossyScale() const {
  if (!parent_) return localScale;
  Vec3 ps = parent_->lossyScale();
  return {ps.x * localScale.x, ps.y * localScale.y, ps.z * localScale.z};
}

float SceneObject::rotation() const {
  return parent_ ? parent_->rotation() + localRotation : localRotation;
}

// Along the object's own axes in world units: rotate the step by the world rotation; the
// parent's scale does not stretch it.
void SceneObject::TranslateTurned(const Vec3& d) {
  if (!parent_) {
    float a = localRotation * kDegToRad;
    float c = std::cos(a), s = std::sin(a);
    localPosition = {localPosition.x + c * d.x - s * d.y, localPosition.y + s * d.x + c * d.y, localPosition.z + d.z};
    return;
  }
  World parent = parent_->WorldTransform();
  float r = parent.rotation + localRotation;
  float c = 1, s = 0;
  if (r != 0) {
    float a = r * kDegToRad;
    c = std::cos(a);
    s = std::sin(a);
  }
  Vec3 p = Place(parent, localPosition);
  SetLocalFromWorld(parent, {p.x + c * d.x - s * d.y, p.y + s * d.x + c * d.y, p.z + d.z});
}

Rect SceneObject::AbsoluteRect() const {
  Rect r = rect;
  for (const SceneObject* p = parent_; p; p = p->parent_) {
    r.x += p->rect.x;
    r.y += p->rect.y;
  }
  return r;
}

Component* SceneObject::Attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  scene_->ComponentAttached(*this, *raw);
  return raw;
}

Component* SceneObject::GetComponentByName(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->TypeName() == typeName) return c.get();
  return nullptr;
}

}  // namespace engine
