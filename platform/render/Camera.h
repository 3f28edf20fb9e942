#pragma once
#include "platform/engine/Component.h"
#include "platform/core/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/DrawList.h"

namespace engine {

// How a camera maps the world onto the canvas: `centre` (world) lands in the middle of the
// canvas, y up in the world and down on the canvas, ppu canvas units per world unit.
struct CameraMapping {
  Vec3 centre;
  float ppu = 1;
  Vec2 ToCanvas(float wx, float wy) const {
    return {kCanvasWidth / 2 + (wx - centre.x) * ppu, kCanvasHeight / 2 - (wy - centre.y) * ppu};
  }
  Vec2 ToWorld(float cx, float cy) const {
    return {centre.x + (cx - kCanvasWidth / 2) / ppu, centre.y - (cy - kCanvasHeight / 2) / ppu};
  }
};

// Orthographic camera: orthographicSize is half the visible height in world units, and the
// view is centred on the object's position.
class Camera : public Component {
  ENGINE_COMPONENT(Camera)
 public:
  float orthographicSize = 5;
  Color background{0, 0, 0, 1};

  // The mapping of `cam`; without a camera, the default view (size 5 at the origin).
  static CameraMapping Mapping(const Camera* cam) {
    float size = cam ? cam->orthographicSize : 5;
    return {cam ? cam->object().position() : Vec3{}, kCanvasHeight / (2 * size)};
  }
};

}  // namespace engine
