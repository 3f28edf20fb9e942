#include "app/UiGallery.h"

#include <string>

#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/TextLabel.h"

namespace {

// Counts clicks on the gallery's live button and shows the count.
class GalleryCounter : public engine::Component {
  ENGINE_COMPONENT(GalleryCounter)
 public:
  engine::TextLabel* label = nullptr;
  int clicks = 0;
  void Clicked() {
    ++clicks;
    if (label) label->text = "Clicks: " + std::to_string(clicks);
  }
};
const engine::Description GalleryCounter::description{kTypeName, {
    engine::Field("label", &GalleryCounter::label),
    engine::Bind("Clicked", &GalleryCounter::Clicked),
}};

}  // namespace

void RegisterUiGalleryTypes() { engine::ComponentTypes::Register<GalleryCounter>(); }

void BuildUiGallery(engine::Scene& scene) {
  engine::SceneFiles::Build(scene, engine::SceneFiles::SceneDir() + "/ui_gallery.json");
}
