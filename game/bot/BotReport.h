#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game::bot {

// One milestone of a playthrough, as the bot saw it happen.
struct Milestone {
  std::string id;     // "first-fever", "position-300M", ... (what --bot-until takes)
  std::string label;  // for people: "first fever", "position 300 M"
  int64_t frame = 0;
  double playSeconds = 0;  // frames / 60: the time a player spends
  double gameSeconds = 0;  // the game clock (stands still while a panel stops time)
  double wallSeconds = 0;  // real time of the headless run
  int position = 0;
};

// What a bot run found: milestones in the order they came, the race position over play time,
// the counts of the run and its end state.
struct Report {
  std::string style;
  uint64_t seed = 0;
  std::string until;  // the milestone the run was asked to stop at ("" : none)
  bool reachedUntil = false;
  std::string endReason;  // "milestone", "frame limit", "stopped"
  std::vector<Milestone> milestones;
  // (play seconds, race position), one a second of play.
  std::vector<std::pair<double, int>> positions;
  int64_t frames = 0;
  double playSeconds = 0, gameSeconds = 0, wallSeconds = 0;
  int position = 0, points = 0;
  int64_t taps = 0, virusTaps = 0, presses = 0;
  int virusesKilled = 0, deaths = 0, revivals = 0, restarts = 0;
  std::vector<int> storeLevels;  // the upgrade lines' levels at the end
  std::vector<int> swimStates;   // the swim styles' states at the end (empty: no swim store)
  std::string scene;             // the scene at the end
  std::vector<std::string> errors;  // error lines of the game's log during the run

  bool Has(const std::string& id) const;
  double framesPerSecond() const { return wallSeconds > 0 ? static_cast<double>(frames) / wallSeconds : 0; }

  // report.json: everything above. Wall-clock values (wall seconds, frames per second) sit
  // in their own fields so that two runs of one seed can be compared without them.
  nlohmann::json Json() const;
  std::string Markdown() const;
  // The race position over play time on a log scale, the milestones marked.
  std::string Svg() const;
  // Writes report.md, report.json and position.svg into dir (made when missing).
  bool Write(const std::string& dir, std::string& why) const;
};

// "1:02:03" for 3723 seconds; "4:05" under an hour.
std::string ClockText(double seconds);
// 390 123 456 as "390 123 456".
std::string GroupedInt(int64_t v);

}  // namespace game::bot
