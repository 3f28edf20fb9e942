#pragma once
#include <string>

#include "platform/core/Math.h"

namespace engine {

// What an animator's colour, alpha and sprite tracks drive. Sprites implement it here and the
// UI's images and labels in their own layer, so that the animator needs no UI type. On an
// object with several, a track drives the one of lowest paintRank (a sprite before an image
// before a label).
class Paintable {
 public:
  virtual Color* PaintColor() = 0;
  // The sprite name a sprite-frame track sets; nullptr: this shows no sprite.
  virtual std::string* PaintSprite() { return nullptr; }
  virtual int paintRank() const = 0;

 protected:
  ~Paintable() = default;
};

}  // namespace engine
