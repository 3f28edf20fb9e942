#include "platform/ui/LocalizedText.h"

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"  // Locale(): the localization of the running engine
#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"

namespace engine {

const Description LocalizedText::description{kTypeName, {
    Field("key", &LocalizedText::key),
    Field("prefix", &LocalizedText::prefix),
    Field("suffix", &LocalizedText::suffix),
}};

void LocalizedText::Refresh() {
  Localization& loc = Locale();
  generation_ = loc.generation();
  if (auto* label = object().GetComponent<TextLabel>()) label->text = prefix + loc.Get("UI", key) + suffix;
}

void LocalizedText::OnFrame() {
  if (Locale().generation() != generation_) Refresh();
}

}  // namespace engine
