#include "app/UiGallery.h"

#include <string>

#include "platform/engine/ComponentTypes.h"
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
  void VisitFields(engine::FieldVisitor& v) override { v.Ref("label", label); }
  void Clicked() {
    ++clicks;
    if (label) label->text = "Clicks: " + std::to_string(clicks);
  }
  const engine::HandlerTable* Handlers() const override {
    static const engine::HandlerTable table{engine::Bind("Clicked", &GalleryCounter::Clicked)};
    return &table;
  }
};

}  // namespace

void RegisterUiGalleryTypes() { engine::ComponentTypes::Register<GalleryCounter>(); }

void BuildUiGallery(engine::Scene& scene) {
  engine::SceneFiles::Build(scene, engine::SceneFiles::SceneDir() + "/ui_gallery.json");
}
