#include "app/UiGallery.h"

#include <memory>
#include <string>

#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animator.h"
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

std::shared_ptr<engine::AnimatorController> Swim(const std::string& prefix) {
  auto c = std::make_shared<engine::AnimatorController>();
  engine::AnimatorController::State st;
  st.name = "swim";
  for (int i = 0; i < 4; ++i) st.clip.frames.push_back(prefix + std::to_string(i));
  st.clip.framesPerSecond = 8;
  c->states.push_back(st);
  c->defaultState = "swim";
  return c;
}

}  // namespace

void RegisterUiGalleryTypes() { engine::ComponentTypes::Register<GalleryCounter>(); }

void BuildUiGallery(engine::Scene& scene) {
  engine::SceneFiles::Build(scene, engine::SceneFiles::SceneDir() + "/ui_gallery.json");
  for (auto& o : scene.objects()) {
    auto* a = o->GetComponent<engine::Animator>();
    if (!a) continue;
    a->controller = Swim(o->name() == "Hero" ? "hero_swim_" : "enemy_swim_");
  }
}
