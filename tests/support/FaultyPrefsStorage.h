#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"

// In-memory preferences storage that fails on demand, as a locked, full or damaged file does.
class FaultyPrefsStorage : public engine::MemoryPrefsStorage {
 public:
  using Values = std::map<std::string, engine::PrefValue, std::less<>>;
  using MemoryPrefsStorage::MemoryPrefsStorage;

  bool failCommits = false;  // every Commit fails, for `failure`
  engine::SaveProblem failure = engine::SaveProblem::Other;
  int failLoads = 0;         // the next N Loads fail
  // The next Commit that does not fail finds the store damaged, empties it and starts fresh,
  // then writes what it was given.
  bool startFreshOnCommit = false;

  bool Load(Values& out) override {
    if (failLoads > 0) {
      --failLoads;
      engine::Log::Error("memory preferences: load failed (test)");
      return false;
    }
    return MemoryPrefsStorage::Load(out);
  }
  bool Commit(bool deleteAll, const std::vector<std::string>& removed, const Values& changed) override {
    if (failCommits) return false;
    if (startFreshOnCommit) {
      startFreshOnCommit = false;
      data->clear();
      ++freshStarts_;
    }
    return MemoryPrefsStorage::Commit(deleteAll, removed, changed);
  }
  int freshStarts() const override { return freshStarts_; }
  engine::SaveProblem lastProblem() const override { return failCommits ? failure : engine::SaveProblem::None; }

 private:
  int freshStarts_ = 0;
};
