#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace game {

// Development aid: the W key saves a screenshot at twice the screen's resolution, named by
// this component's frame counter ("37.png").
class ScreenCapture2 : public engine::Component {
  ENGINE_COMPONENT(ScreenCapture2)
 public:
  int idx = 0;
  std::string folder;  // where the files go; "" = the current folder
  void OnFrame() override;
};

}  // namespace game
