#pragma once
#include <ctime>
#include <string>

#include "platform/engine/Component.h"

namespace game {

// Development aid: the W key saves a screenshot at twice the screen's resolution, named by the
// local date and time ("eggrace-2026-12-31-01-02-03.png", then "-2", "-3" ... within one
// second). A picture never replaces an earlier one, whatever launch took it.
class ScreenCapture2 : public engine::Component {
  ENGINE_COMPONENT(ScreenCapture2)
 public:
  std::string folder;  // where the files go; "" = the screenshots folder beside the preferences
  void OnFrame() override;

  // The picture's name for a moment and the n-th try at it (n from 1).
  static std::string FileName(std::time_t when, int n);
  // The folder W writes to when none is set.
  static std::string DefaultFolder();
  // The wall clock the names are taken from (tests set their own).
  static inline std::time_t (*wallClock)() = [] { return std::time(nullptr); };
  // Saves one picture; returns its path ("" when none was written).
  std::string Capture();
};

}  // namespace game
