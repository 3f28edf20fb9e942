#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The rewarded-video ad service. Events arrive on the main thread, between frames.
class RewardedAds {
 public:
  struct Placement {
    std::string name;
  };
  struct AdInfo {
    std::string network;
  };
  struct Error {
    int code = 0;
    std::string description;
  };
  struct Handlers {
    std::function<void()> unavailable;
    std::function<void(const Error&, const AdInfo&)> showFailed;
    std::function<void(const Placement&, const AdInfo&)> rewarded;
  };

  virtual ~RewardedAds() = default;
  virtual void Initialize(const std::string& appKey, const std::vector<std::string>& adUnits) = 0;
  virtual void Subscribe(Handlers handlers) = 0;
  virtual bool IsRewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo() = 0;
  virtual void OnAppPause(bool paused) = 0;
};

// Achievements and sign-in of the platform's game services.
class GameServices {
 public:
  enum class AuthStatus { NotAvailable, Authenticating, Authenticated };
  struct Error {
    std::string message;
  };
  // New status, the local player's text form (empty: none) and an error (nullptr: none).
  using StatusHandler = std::function<void(AuthStatus, const std::string* player, const Error* error)>;
  using Completion = std::function<void(bool success, const Error* error)>;

  virtual ~GameServices() = default;
  virtual bool IsAvailable() const = 0;
  virtual void StartSignIn() = 0;
  virtual int Subscribe(StatusHandler handler) = 0;
  virtual void Unsubscribe(int id) = 0;
  virtual void ReportProgress(const std::string& achievementId, double percent, Completion done) = 0;
  virtual void ShowAchievements(std::function<void()> closed) = 0;

  // Where the platform has no achievements view of its own (the desktop), ShowAchievements
  // opens the game's: `view` receives the callback to run when it closes (unset: none). A
  // platform with a view of its own ignores it.
  using View = std::function<void(std::function<void()> closed)>;
  virtual void SetView(View /*view*/) {}
  // The progress reported so far, by achievement id (what the game's own view shows); empty
  // where the platform keeps it to itself.
  virtual const std::map<std::string, double>& progress() const {
    static const std::map<std::string, double> none;
    return none;
  }
};

// The platform's app store page and links.
class AppStore {
 public:
  virtual ~AppStore() = default;
  virtual std::string AppIdentifier() const = 0;
  virtual bool OpenURL(const std::string& url) = 0;
};

const char* AuthStatusName(GameServices::AuthStatus s);

}  // namespace engine
