#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Image;
}

namespace game {

// The picture of the dictionary's page view.
class DicImage : public engine::Component {
  ENGINE_COMPONENT(DicImage)
 public:
  std::vector<std::string> dicImg;  // the page picture of each entry
  engine::Image* imgComponent = nullptr;  // the image on this object, fetched on the first frame

  void UpdateImg(int i);
  void OnFirstFrame() override;
};

}  // namespace game
