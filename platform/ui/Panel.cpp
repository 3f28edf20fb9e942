#include "platform/ui/Panel.h"

#include <algorithm>

#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/engine/FrameClock.h"
#include "platform/engine/SceneObject.h"

namespace engine {

namespace {
// Every open panel of every live scene, in opening order; queries keep to one scene.
std::vector<Panel*>& OpenPanels() {
  static std::vector<Panel*> open;
  return open;
}

bool Inside(const SceneObject& o, const SceneObject& root) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}
}  // namespace

Panel::~Panel() { Pop(); }

void Panel::OnEnable() { Push(); }
void Panel::OnDisable() { Pop(); }
void Panel::OnDestroy() { Pop(); }

void Panel::Push() {
  Pop();  // re-opening puts it back on top
  auto& open = OpenPanels();
  auto at = open.end();
  if (!staysOnTop) {
    const Scene* mine = &scene();
    at = std::find_if(open.begin(), open.end(), [&](Panel* p) { return p->staysOnTop && &p->scene() == mine; });
  }
  open.insert(at, this);
  state_.open = true;
  if (stopsTime) {
    state_.held = &Time();
    ++state_.held->holds;
  }
}

void Panel::Pop() {
  if (!state_.open) return;
  auto& open = OpenPanels();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  state_.open = false;
  if (state_.held) {
    if (state_.held->holds > 0) --state_.held->holds;
    state_.held = nullptr;
  }
}

void Panel::Close() {
  if (closeHandler.empty()) {
    if (HasObject()) object().SetActive(false);
    return;
  }
  // Copy: a handler may change this panel's bindings.
  auto handlers = closeHandler;
  for (auto& h : handlers) h.Invoke();
}

const Description Panel::description{kTypeName, {
    Field("modal", &Panel::modal),
    Field("dimColor", &Panel::dimColor),
    Field("closeHandler", &Panel::closeHandler),
    Field("backCloses", &Panel::backCloses),
    Field("stopsTime", &Panel::stopsTime),
    Field("staysOnTop", &Panel::staysOnTop),
    Field("notice", &Panel::notice),
    Bind("Close", &Panel::Close),
}};

std::vector<Panel*> PanelStack::Open(const Scene& scene) {
  std::vector<Panel*> out;
  for (Panel* p : OpenPanels())
    if (&p->scene() == &scene) out.push_back(p);
  return out;
}

Panel* PanelStack::Top(const Scene& scene) {
  auto open = Open(scene);
  auto top = std::find_if(open.rbegin(), open.rend(), [](Panel* p) { return !p->notice; });
  return top == open.rend() ? nullptr : *top;
}

Panel* PanelStack::TopModal(const Scene& scene) {
  auto open = Open(scene);
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if ((*it)->modal) return *it;
  return nullptr;
}

bool PanelStack::Reaches(const SceneObject& o) {
  auto open = Open(o.scene());
  auto modal = std::find_if(open.rbegin(), open.rend(), [](Panel* p) { return p->modal; });
  if (modal == open.rend()) return true;
  // The top modal panel and everything opened after it stay reachable.
  for (auto it = open.rbegin(); it != std::next(modal); ++it)
    if (Inside(o, (*it)->object())) return true;
  return false;
}

bool PanelStack::Back(const Scene& scene) {
  Panel* top = Top(scene);
  if (!top) return false;
  if (top->backCloses) top->Close();
  return true;
}

}  // namespace engine
