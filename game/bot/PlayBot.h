#pragma once
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/bot/BotReport.h"
#include "platform/core/Math.h"

namespace engine {
class Engine;
class Scene;
class SceneObject;
class Button;
}  // namespace engine

namespace game::bot {

enum class Style { Casual, Focused };

// How a kind of player plays: tap rate and rhythm, how fast they react and how often they look
// at the store. Times are in frames (1/60 s of a player's time).
struct StyleTiming {
  int tapMin, tapMax;          // frames between taps while tapping
  int burstMin, burstMax;      // frames of a burst of taps
  int restMin, restMax;        // frames of a rest between bursts
  int reactMin, reactMax;      // from a virus appearing to the tap on it
  int glanceMin, glanceMax;    // between looks at the store marks
  int pressMin, pressMax;      // between presses inside a panel
  int readMin, readMax;        // reading a message before closing it
};
const StyleTiming& TimingOf(Style s);

struct Options {
  Style style = Style::Focused;
  uint64_t seed = 0;
  // A milestone id; by default the new race after the credits (the whole game); empty: play
  // until maxFrames.
  std::string until = "new-race";
  int64_t maxFrames = 0;   // 0: kDefaultMaxFrames
  std::string reportDir;   // empty: no report files
  double progressSeconds = 5;  // wall seconds between progress lines; 0: none
  std::ostream* progress = nullptr;
  std::ostream* errors = nullptr;  // a report that cannot be written is said here
};

// Twenty-four hours of play: a run that has not got where it was asked by then has stalled.
constexpr int64_t kDefaultMaxFrames = 24LL * 3600 * 60;

// The milestone ids --bot-until takes, in the order a game meets them (roughly).
const std::vector<std::string>& MilestoneIds();
bool IsMilestoneId(const std::string& id);

// A player for headless runs. It sees what the screen shows (objects, their texts and marks,
// the race readouts) and acts only as a finger does: pointer taps on the field, on buttons at
// their place on the canvas and on viruses where they swim, the back key, the wheel over a
// list. It sets no game state and calls no handler itself.
class PlayBot {
 public:
  PlayBot(engine::Engine& e, Options o);

  // One frame: look, act, step the engine, note milestones. False once the run is over.
  bool Step();
  // Plays to the end, writes the report; the process exit status (1 when the milestone asked
  // for was not reached or the report could not be written).
  int Run();

  const Report& report() const { return report_; }
  // Fills the end values of the report (also done by Run).
  void Finish(const std::string& reason);

 private:
  uint64_t Next();
  int Between(int lo, int hi);

  void Look();
  void QueueTap(float x, float y);
  void TapField();
  bool TapButton(const std::string& name);
  bool TapObject(engine::SceneObject* o);
  void BackKey();
  void Busy(int lo, int hi);

  bool HandleMainPanels(engine::Scene& s);
  bool HandleStore(engine::Scene& s);
  bool HandleSwimStore(engine::Scene& s);
  bool HandleDictionary(engine::Scene& s);
  bool HandleViruses(engine::Scene& s);
  bool HandleTutorialHighlight(engine::Scene& s);
  bool HandleOtherScene(engine::Scene& s);

  void NoteMilestones();
  void Reach(const std::string& id, const std::string& label);
  int Position() const;
  void Progress(bool force);

  engine::Engine& e_;
  Options o_;
  const StyleTiming& t_;
  uint64_t rng_;
  Report report_;
  std::chrono::steady_clock::time_point wallStart_, lastProgress_;

  // Rhythm.
  int64_t framesDriven_ = 0;  // the clock handed to Engine::Frame, in steps
  int64_t nextTap_ = 0;
  int64_t burstEnds_ = 0;
  bool resting_ = false;
  int64_t busyUntil_ = 0;
  int64_t nextGlance_ = 0;
  int64_t nextSwimGlance_ = 0;
  int64_t nextSwimVisit_ = 0;
  int64_t storeWantPoints_ = 0;  // points at which a store visit is worth it again
  int64_t swimWantPoints_ = 0;
  int64_t balloonSeen_ = -1;
  int64_t panelSeen_ = -1;
  int64_t pageSeen_ = -1;
  int64_t dicRetryAt_ = 0;
  std::string panelName_;
  int64_t deadSeen_ = -1;
  int64_t adsTried_ = -1;       // frame the last video offer was taken
  int64_t noVideoUntil_ = 0;    // no video came: offers wait until then
  bool languagePicked_ = false;
  bool reviveTried_ = false;
  bool restartPressed_ = false;
  bool virusSeen_ = false;
  std::map<uint64_t, int64_t> virusFirstSeen_;  // object id -> frame it was first seen
  std::map<uint64_t, int> virusTapsGiven_;
  std::set<std::string> highlightPressed_;  // "button@tutorial step" once pressed

  // Milestone tracking.
  std::set<int> tutorialSteps_;
  bool wasDead_ = false;
  bool wasOnAds_ = false;
  std::string lastScene_;
  int64_t sceneLoadedAt_ = 0;  // frame count when the current scene was loaded
  bool finalSeen_ = false;
  int lastKills_ = 0;
  bool done_ = false;
};

}  // namespace game::bot
