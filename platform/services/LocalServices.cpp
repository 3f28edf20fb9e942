#include "platform/services/LocalServices.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"

namespace engine {

const char* AuthStatusName(GameServices::AuthStatus s) {
  switch (s) {
    case GameServices::AuthStatus::NotAvailable: return "NotAvailable";
    case GameServices::AuthStatus::Authenticating: return "Authenticating";
    case GameServices::AuthStatus::Authenticated: return "Authenticated";
  }
  return "NotAvailable";
}

void LocalRewardedAds::Initialize(const std::string& key, const std::vector<std::string>&) { appKey = key; }

void LocalRewardedAds::ShowRewardedVideo() {
  ++shows;
  Outcome outcome = available ? nextOutcome : Outcome::Unavailable;
  // The outcome arrives like a real network's: as an event between frames.
  post_([this, outcome] {
    switch (outcome) {
      case Outcome::Rewarded:
        if (handlers_.rewarded) handlers_.rewarded(Placement{"DefaultRewardedVideo"}, AdInfo{"local"});
        break;
      case Outcome::ShowFailed:
        if (handlers_.showFailed) handlers_.showFailed(Error{1, "show failed"}, AdInfo{"local"});
        break;
      case Outcome::Unavailable:
        if (handlers_.unavailable) handlers_.unavailable();
        break;
    }
  });
}

LocalGameServices::LocalGameServices(PostToMainThread post, std::string path)
    : post_(std::move(post)), path_(std::move(path)) {
  if (path_.empty()) return;
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only well-formed identifiers: the file is ours, but it may have been edited or damaged.
    bool ok = !line.empty() && line.size() < 64;
    for (char c : line) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (ok) progress_[line] = 100;
  }
}

void LocalGameServices::StartSignIn() {
  Notify(AuthStatus::Authenticating);
  Notify(AuthStatus::Authenticated);
}

int LocalGameServices::Subscribe(StatusHandler handler) {
  int id = nextId_++;
  handlers_[id] = std::move(handler);
  return id;
}

void LocalGameServices::Notify(AuthStatus s) {
  post_([this, s] {
    std::string player = "local player";
    auto copy = handlers_;  // a handler may unsubscribe
    for (auto& [id, h] : copy)
      if (h) h(s, s == AuthStatus::Authenticated ? &player : nullptr, nullptr);
  });
}

void LocalGameServices::ReportProgress(const std::string& achievementId, double percent, Completion done) {
  ++reports;
  bool valid = !achievementId.empty() && std::isfinite(percent) && percent >= 0 && percent <= 100;
  if (valid) {
    double& p = progress_[achievementId];
    p = std::max(p, percent);  // repeated reports of a completed achievement are fine
  }
  bool saved = valid && Save();
  post_([done = std::move(done), valid, saved] {
    if (!done) return;
    if (!valid) {
      GameServices::Error e{"invalid achievement report"};
      done(false, &e);
    } else if (!saved) {
      GameServices::Error e{"could not store the achievement"};
      done(false, &e);
    } else {
      done(true, nullptr);
    }
  });
}

void LocalGameServices::ShowAchievements(std::function<void()> closed) {
  if (view_) {
    view_(std::move(closed));
    return;
  }
  // Without a view of the game's, the list goes to the log and the view "closes".
  int done = 0;
  for (auto& [id, p] : progress_)
    if (p >= 100) ++done;
  Log::Debug("achievements: " + std::to_string(done) + " completed");
  post_([closed = std::move(closed)] {
    if (closed) closed();
  });
}

std::string LocalAppStore::DesktopURL(const std::string& url) const {
  if (!id_.empty() && !webPage_.empty() && url == "market://details?id=" + id_) return webPage_;
  return url;
}

bool LocalAppStore::OpenURL(const std::string& url) {
  const std::string target = DesktopURL(url);
  Log::Debug("store: opening " + target);
  return open_ ? open_(target) : false;
}

bool LocalGameServices::Save() const {
  if (path_.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    for (auto& [id, p] : progress_)
      if (p >= 100) out << id << '\n';
    if (!out) return false;
  }
  // Replace in one step so a crash never leaves half a file.
  std::filesystem::rename(tmp, path_, ec);
  if (ec) Log::Error("could not store achievements in " + path_ + ": " + ec.message());
  return !ec;
}

}  // namespace engine
