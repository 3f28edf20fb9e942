#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/services/Services.h"

namespace engine {

// Runs a callback on the main thread before the next frame (services' events).
using PostToMainThread = std::function<void(std::function<void()>)>;

// No ad network on this platform: nothing is ever available, and a show request answers with
// the unavailable event. Tests can switch `available` on and choose the outcome of a show.
class LocalRewardedAds : public RewardedAds {
 public:
  explicit LocalRewardedAds(PostToMainThread post) : post_(std::move(post)) {}
  void Initialize(const std::string& appKey, const std::vector<std::string>& adUnits) override;
  void Subscribe(Handlers handlers) override { handlers_ = std::move(handlers); }
  bool IsRewardedVideoAvailable() const override { return available; }
  void ShowRewardedVideo() override;
  void OnAppPause(bool paused) override { this->paused = paused; }

  enum class Outcome { Rewarded, ShowFailed, Unavailable };
  bool available = false;
  Outcome nextOutcome = Outcome::Rewarded;
  bool paused = false;
  std::string appKey;
  int shows = 0;

 private:
  PostToMainThread post_;
  Handlers handlers_;
};

// Achievements kept by the game itself, outside the preferences (so resetting progress keeps
// them), in a small text file with one completed identifier per line. Sign-in always succeeds
// with a local player.
class LocalGameServices : public GameServices {
 public:
  // path "" keeps the achievements in memory only.
  LocalGameServices(PostToMainThread post, std::string path);
  bool IsAvailable() const override { return available; }
  void StartSignIn() override;
  int Subscribe(StatusHandler handler) override;
  void Unsubscribe(int id) override { handlers_.erase(id); }
  void ReportProgress(const std::string& achievementId, double percent, Completion done) override;
  void ShowAchievements(std::function<void()> closed) override;

  bool available = true;
  const std::map<std::string, double>& progress() const override { return progress_; }
  // The desktop has no system achievements view: the game can show its own. Unset: the list
  // goes to the log.
  void SetView(View view) override { view_ = std::move(view); }
  bool HasView() const { return static_cast<bool>(view_); }
  int reports = 0;

 private:
  void Notify(AuthStatus s);
  bool Save() const;
  PostToMainThread post_;
  std::string path_;
  std::map<int, StatusHandler> handlers_;
  int nextId_ = 1;
  std::map<std::string, double> progress_;
  View view_;
};

// The desktop's "store": opening a link goes through the backend (a browser). The desktop has
// no app store, so the store page of this game ("market://details?id=" + its identifier)
// opens as the game's web page instead, when there is one.
class LocalAppStore : public AppStore {
 public:
  LocalAppStore(std::string id, std::string webPage, std::function<bool(const std::string&)> open)
      : id_(std::move(id)), webPage_(std::move(webPage)), open_(std::move(open)) {}
  std::string AppIdentifier() const override { return id_; }
  bool OpenURL(const std::string& url) override;
  // The URL that the desktop opens for `url`.
  std::string DesktopURL(const std::string& url) const;

 private:
  std::string id_;
  std::string webPage_;
  std::function<bool(const std::string&)> open_;
};

}  // namespace engine
