#include "platform/ui/UiLayer.h"

#include <memory>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/render/DrawList.h"
#include "platform/ui/CanvasFit.h"
#include "platform/ui/ScenePass.h"
#include "platform/ui/UiInput.h"

namespace engine {

Rect LayOutFrame(Engine& engine) {
  const Rect area = engine.backend().CanvasArea();
  FitCanvases(engine.scene(), area);
  return area;
}

namespace {
class ScenePresenter : public Presenter {
 public:
  explicit ScenePresenter(Engine& engine) : engine_(engine) {}
  void LayOut() override { list_.area = LayOutFrame(engine_); }
  void Present() override {
    BuildDrawList(std::as_const(engine_), list_);
    engine_.backend().Render(list_);
  }

 private:
  Engine& engine_;
  DrawList list_;  // its area: the one the scene was laid out for
};
}  // namespace

void InstallUiLayer(Engine& engine) {
  UiInput::Install(engine);
  engine.SetPresenter(std::make_unique<ScenePresenter>(engine));
}

}  // namespace engine
