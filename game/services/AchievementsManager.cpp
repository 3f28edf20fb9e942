#include "game/services/AchievementsManager.h"

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/core/NumberText.h"

namespace game {

namespace {
void OnAuthStatus(engine::GameServices::AuthStatus status, const std::string* player,
                  const engine::GameServices::Error* error) {
  if (error) {
    engine::Log::Error("Failed login with error : " + error->message);
    return;
  }
  engine::Log::Debug("Received auth status change event");
  engine::Log::Debug(std::string("Auth status: ") + engine::AuthStatusName(status));
  if (status == engine::GameServices::AuthStatus::Authenticated)
    engine::Log::Debug("Local player: " + (player ? *player : std::string()));
}
}  // namespace

void AchievementsManager::OnCreate() { Instance = this; }

void AchievementsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AchievementsManager::OnEnable() { subscription_ = engine::Games().Subscribe(OnAuthStatus); }

void AchievementsManager::OnDisable() {
  if (subscription_ >= 0) engine::Games().Unsubscribe(subscription_);
  subscription_ = -1;
}

void AchievementsManager::OnFirstFrame() {
  if (engine::Games().IsAvailable()) engine::Games().StartSignIn();
}

void AchievementsManager::ReportAchievement(int idx) {
  // The completion may arrive after this component is gone: it only logs.
  engine::Games().ReportProgress("achievements_" + engine::IntText(idx), 100.0,
                                 [](bool success, const engine::GameServices::Error* error) {
                                   if (success)
                                     engine::Log::Debug("Request to submit progress finished successfully.");
                                   else
                                     engine::Log::Error("Request to submit progress failed with error. Error: " +
                                                        (error ? error->message : std::string()));
                                 });
}

void AchievementsManager::ShowAchievements() {
  engine::Games().ShowAchievements([] { engine::Log::Debug("Achievements view closed"); });
}

const engine::Description AchievementsManager::description{kTypeName, {
    engine::Bind("ReportAchievement", &AchievementsManager::ReportAchievement),
    engine::Bind("ShowAchievements", &AchievementsManager::ShowAchievements),
}};

}  // namespace game
