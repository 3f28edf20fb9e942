#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace engine {

class TextLabel;

// Binds the TextLabel on its object to an entry of the `UI` string table: the label shows
// prefix + entry + suffix in the selected locale and reads it again whenever the locale or
// the tables change. Texts that the game composes itself (scores, prices) need none.
class LocalizedText : public Component {
  ENGINE_COMPONENT(LocalizedText)
 public:
  std::string key;
  std::string prefix, suffix;

  // Reads the text now.
  void Refresh();
  void OnEnable() override { Refresh(); }
  void OnFrame() override;

 private:
  uint64_t generation_ = 0;  // of the localization when last read; 0 = never
};

}  // namespace engine
