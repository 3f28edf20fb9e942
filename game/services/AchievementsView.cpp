#include "game/services/AchievementsView.h"

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/NumberText.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {

template <class T>
T* Child(engine::SceneObject* row, const char* name) {
  for (engine::SceneObject* c : row->children())
    if (c->name() == name) return c->GetComponent<T>();
  return nullptr;
}

const engine::Color kDone{0.82f, 0.5f, 0.02f, 1};  // amber: reads on the light rows
const engine::Color kNotDone{0.5f, 0.55f, 0.65f, 1};
const engine::Color kStar{1, 0.86f, 0.35f, 1};
}  // namespace

void AchievementsView::OnEnable() {
  engine::Games().SetView([this](std::function<void()> closed) { Open(std::move(closed)); });
}

void AchievementsView::OnDisable() {
  engine::Games().SetView(nullptr);
  // A view that goes while open still reports that it closed.
  if (closed_) {
    auto done = std::move(closed_);
    closed_ = nullptr;
    done();
  }
}

void AchievementsView::Fill() {
  const auto& progress = engine::Games().progress();
  for (int k = 0; k < kCount && k < static_cast<int>(rows.size()); ++k) {
    engine::SceneObject* row = rows[k];
    if (!row) continue;
    auto it = progress.find("achievements_" + engine::IntText(k));
    const bool done = it != progress.end() && it->second >= 100;
    const std::string key = done ? "AchievementDone" : "AchievementNotDone";
    if (auto* name = Child<engine::TextLabel>(row, "name")) name->text = engine::Locale().GetLocalizedString("dicName_" + engine::IntText(k));
    if (auto* state = Child<engine::TextLabel>(row, "state")) {
      state->text = engine::Locale().GetLocalizedString(key);
      state->color = done ? kDone : kNotDone;
    }
    if (auto* pic = Child<engine::Image>(row, "picture")) pic->sprite = done ? "dic_thumb_" + engine::IntText(k) : "dic_thumb_locked";
    if (auto* mark = Child<engine::Image>(row, "mark")) mark->color = done ? kStar : engine::Color{1, 1, 1, 0};
  }
}

void AchievementsView::Open(std::function<void()> closed) {
  if (closed_) closed_();  // an earlier request counts as closed
  closed_ = std::move(closed);
  Fill();
  if (panel) panel->SetActive(true);
}

void AchievementsView::Close() {
  if (panel) panel->SetActive(false);
  if (closed_) {
    auto done = std::move(closed_);
    closed_ = nullptr;
    done();
  }
}

const engine::Description AchievementsView::description{kTypeName, {
    engine::Field("panel", &AchievementsView::panel),
    engine::Field("rows", &AchievementsView::rows),
    engine::Bind("Close", &AchievementsView::Close),
}};

}  // namespace game
