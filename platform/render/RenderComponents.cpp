#include "platform/render/RenderComponents.h"

#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/render/AnimationAssets.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/render/SpriteDisplay.h"

namespace engine {

const Description SpriteDisplay::description{kTypeName, {
    AssetField("sprite", &SpriteDisplay::sprite, AssetKind::Sprite),
    Field("color", &SpriteDisplay::color),
    Field("sortingOrder", &SpriteDisplay::sortingOrder),
    Field("size", &SpriteDisplay::size),
}};

const Description Camera::description{kTypeName, {
    Field("orthographicSize", &Camera::orthographicSize),
    Field("background", &Camera::background),
}};

const Description Collider::description{kTypeName, {
    Field("radius", &Collider::radius),
    Field("offset", &Collider::offset),
}};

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
