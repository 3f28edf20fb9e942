#include "platform/render/RenderComponents.h"

#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Fields.h"
#include "platform/render/AnimationAssets.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/render/SpriteDisplay.h"

namespace engine {

void SpriteDisplay::VisitFields(FieldVisitor& v) {
  v.Asset("sprite", sprite, AssetKind::Sprite);
  v.Field("color", color);
  v.Field("sortingOrder", sortingOrder);
  v.Field("size", size);
}

void Camera::VisitFields(FieldVisitor& v) {
  v.Field("orthographicSize", orthographicSize);
  v.Field("background", background);
}

void Collider::VisitFields(FieldVisitor& v) {
  v.Field("radius", radius);
  v.Field("offset", offset);
}

void RegisterRenderComponents() {
  // A controller named in a scene file is loaded as the scene is built: a missing file, or a
  // fault in it or in a clip it names, stops the build there.
  SetControllerCheck([](std::string_view name, std::string& why) {
    return LoadAnimatorController(name, &why) != nullptr;
  });
  ComponentTypes::Register<SpriteDisplay>();
  ComponentTypes::Register<Camera>();
  ComponentTypes::Register<Collider>();
  ComponentTypes::Register<Animator>();
}

}  // namespace engine
