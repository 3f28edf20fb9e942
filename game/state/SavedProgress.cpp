// Saved progress of the main stage: what textFunc writes to and reads from the preferences.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/stage/textFunc.h"
#include "game/state/SaveCheck.h"
#include "game/services/AchievementsManager.h"
#include "game/stores/Dictionary.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/engine/ClassFields.h"
#include "platform/engine/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/core/Utf8.h"

namespace game {

namespace {

// The saved class-level fields, their keys and new-game values (also what damaged entries are
// repaired to) come from the classes' own field lists.
using engine::ClassFields;
constexpr size_t kStoreLines = 5;
constexpr int kLastSwimState = 4;

template <class T>
const std::string& KeyOf(const T* field) {
  return ClassFields::Find(const_cast<T*>(field)).savedKey;
}

// Every saved field of every class, with what to do for each type it holds.
template <class Fn>
void ForEachSaved(Fn&& fn) {
  for (const ClassFields* list : ClassFields::All())
    for (const ClassFields::Field& f : list->fields())
      if (!f.savedKey.empty()) fn(f);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One list piece: a signed 32-bit integer, white space around it allowed.
bool ParsePiece(std::string_view s, int& out) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  uint64_t magnitude = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  const uint64_t limit = negative ? 2147483648u : 2147483647u;
  if (magnitude > limit) return false;
  out = negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

struct Piece {
  int value = 0;
  bool ok = true;
};

// The pieces of a list text; a piece that is not an integer reads as 0. An empty text is the
// empty list, as SetString writes it.
std::vector<Piece> Decode(std::string_view text) {
  std::vector<Piece> out;
  if (text.empty()) return out;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view piece =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    Piece p;
    if (!ParsePiece(piece, p.value)) p = {0, false};
    out.push_back(p);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// A saved text as it goes into a log line: quoted, escaped, and cut short when long.
std::string Quoted(std::string_view text) { return "\"" + engine::Excerpt(text) + "\""; }

void ReportRepair(std::string_view key, const std::string& was, const std::string& now) {
  engine::Log::Error("saved " + std::string(key) + " is damaged (" + was + "); repaired to " + now);
}

// A float key; NaN or infinity would poison every speed and timer computed from it.
float LoadFloat(std::string_view key, float newGame) {
  const float v = engine::Prefs().GetFloat(key);
  if (std::isfinite(v)) return v;
  ReportRepair(key, engine::DecimalText(v), engine::DecimalText(newGame));
  return newGame;
}

// A float key that must lie in [lo, hi]: a value outside is damage like NaN is.
float LoadFloatIn(std::string_view key, float newGame, float lo, float hi) {
  const float v = engine::Prefs().GetFloat(key);
  if (std::isfinite(v) && v >= lo && v <= hi) return v;
  ReportRepair(key, engine::DecimalText(v), engine::DecimalText(newGame));
  return newGame;
}

// A list key decoded into a table of fixed size: entries come from the start of the saved
// list, missing ones from `newGame`; a piece that is not an integer, or that `valid` refuses,
// reads as 0. A key that was never written is the new-game list without a complaint.
void LoadFixedList(std::string_view key, std::vector<int>& table, const std::vector<int>& newGame,
                   bool (*valid)(int)) {
  table = newGame;
  if (!engine::Prefs().HasKey(key)) return;
  const std::string text = engine::Prefs().GetString(key);
  const std::vector<Piece> saved = Decode(text);
  // Surplus entries past the table are dropped, not repaired.
  bool damaged = saved.size() < table.size();
  for (size_t i = 0; i < table.size() && i < saved.size(); ++i) {
    const bool ok = saved[i].ok && (!valid || valid(saved[i].value));
    if (!ok) damaged = true;
    table[i] = ok ? saved[i].value : 0;
  }
  if (damaged) ReportRepair(key, Quoted(text), textFunc::SetString(table));
}

bool ValidSwimState(int v) { return v >= 0 && v <= kLastSwimState; }

int LastStoreLevel(size_t line) {
  switch (line) {
    case 0: return static_cast<int>(store::autoClickValue.size()) - 1;
    case 1: return static_cast<int>(store::feverBonusValue.size()) - 1;
    case 2: return static_cast<int>(store::feverGoalValue.size()) - 1;
    case 3: return static_cast<int>(store::tailPowerValue.size()) - 1;
    default: return static_cast<int>(store::healthValue.size()) - 1;
  }
}

// The store levels take the saved list's length; entries past the five lines are kept as they
// are so that they are saved back unchanged.
void LoadStoreStatue() {
  const std::string& key = KeyOf(&store::storeStatue);
  std::vector<int> levels = ClassFields::NewGame(&store::storeStatue);
  if (!engine::Prefs().HasKey(key)) {
    store::storeStatue = levels;
    return;
  }
  const std::string text = engine::Prefs().GetString(key);
  bool damaged = false;
  std::vector<int> saved;
  for (const Piece& piece : Decode(text)) {
    saved.push_back(piece.value);
    if (!piece.ok) damaged = true;
  }
  if (saved.size() < kStoreLines) {
    damaged = true;
    for (size_t i = saved.size(); i < kStoreLines; ++i) saved.push_back(levels[i]);
  }
  for (size_t i = 0; i < kStoreLines; ++i) {
    const int last = LastStoreLevel(i);
    if (saved[i] < 0 || saved[i] > last) {
      saved[i] = saved[i] < 0 ? 0 : last;
      damaged = true;
    }
  }
  if (damaged) ReportRepair(key, Quoted(text), textFunc::SetString(saved));
  store::storeStatue = std::move(saved);
}

}  // namespace

engine::StoreReport CheckSavedGame(const engine::PrefMap& values) {
  using engine::StoreVerdict;
  engine::StoreReport report;
  auto damaged = [&](std::string why) {
    report.verdict = StoreVerdict::Damaged;
    report.why = std::move(why);
    return report;
  };
  auto intOf = [&](std::string_view key) -> const int* {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<int>(&it->second);
  };
  for (const ClassFields* list : ClassFields::All())
    for (const ClassFields::Field& f : list->fields())
      if (!f.savedKey.empty() && values.count(f.savedKey)) report.known = true;
  for (const char* key : {"Scene", "Ending", "language", "playTime", "totalClick"})
    if (values.count(key)) report.known = true;

  auto scene = values.find("Scene");
  const int* sceneValue = intOf("Scene");
  if (scene != values.end() && (!sceneValue || *sceneValue < 0 || *sceneValue > 2))
    return damaged("its Scene is " + (sceneValue ? engine::IntText(*sceneValue) : std::string("not a number")));
  if (!sceneValue || *sceneValue != 1) {
    report.summary = sceneValue && *sceneValue == 2 ? "the game just finished" : "no race";
    return report;
  }
  // A race: it needs a position the game could have reached and points to spend.
  const std::string& positionKey = KeyOf(&textFunc::currentScore);
  const std::string& pointsKey = KeyOf(&textFunc::myPoint);
  const int* position = intOf(positionKey);
  const int* points = intOf(pointsKey);
  if (!position) return damaged("a race without a whole number " + positionKey);
  if (*position <= 0) return damaged("a race at " + positionKey + " " + engine::IntText(*position));
  if (!points) return damaged("a race without a whole number " + pointsKey);
  report.verdict = StoreVerdict::Race;
  report.summary = "race at " + engine::IntText(*position) + " ahead, " + engine::IntText(*points) + " points";
  return report;
}

std::string textFunc::SetString(const std::vector<int>& array) {
  std::string out;
  for (size_t i = 0; i < array.size(); ++i) {
    if (i > 0) out += ',';
    out += engine::IntText(array[i]);
  }
  return out;
}

std::vector<int> textFunc::SetArray(const std::string& myStr) {
  // The empty text is one empty piece, which is no number (read as 0). Loading treats an
  // empty list key as entirely missing instead (see Decode).
  if (myStr.empty()) return {0};
  std::vector<int> out;
  for (const Piece& p : Decode(myStr)) out.push_back(p.value);
  return out;
}

void textFunc::SaveData() {
  if (!loaded) return;
  engine::Preferences& p = engine::Prefs();
  p.SetInt("Scene", 1);
  // Saved fields are ints, floats and integer lists.
  ForEachSaved([&](const ClassFields::Field& f) {
    if (int* const* i = std::get_if<int*>(&f.field)) p.SetInt(f.savedKey, **i);
    else if (float* const* v = std::get_if<float*>(&f.field)) p.SetFloat(f.savedKey, **v);
    else p.SetString(f.savedKey, SetString(*std::get<std::vector<int>*>(f.field)));
  });

  // The time loaded plus the game time since that load: a revival, a restart or a new race
  // loads again, so no second is counted twice.
  p.SetInt("playTime",
           engine::RoundToInt(static_cast<double>(playTime) + (engine::Time().fixedTime - playTimeFrom)));

  // Taps are added to the stored count and then start again from zero. The sum wraps like the
  // 32-bit count it is.
  const int stored = p.GetInt("totalClick");
  if (stored >= 1)
    p.SetInt("totalClick", static_cast<int>(static_cast<uint32_t>(stored) + static_cast<uint32_t>(totalClick)));
  else
    p.SetInt("totalClick", totalClick);
  totalClick = 0;

  p.Save();
}

void textFunc::SaveSwimStyles() {
  if (!loaded) return;
  engine::Preferences& p = engine::Prefs();
  p.SetString(KeyOf(&swimStore::storeStatue), SetString(swimStore::storeStatue));
  p.SetFloat(KeyOf(&targetSwimLevel), targetSwimLevel);
  p.Save();
}

void textFunc::LoadData() {
  engine::Preferences& p = engine::Prefs();
  // Numbers: an int reads as saved (0 when missing); a float that is not finite, or a swim level
  // outside 0..12, is repaired to its new-game value.
  for (const ClassFields::Field& f : classFields.fields()) {
    if (f.savedKey.empty()) continue;
    if (int* const* i = std::get_if<int*>(&f.field)) {
      **i = p.GetInt(f.savedKey);
    } else if (float* const* v = std::get_if<float*>(&f.field)) {
      const float newGame = std::get<float>(f.newGame);
      // A save during a fever keeps the fever's extra level; past the top level it is damage
      // (each kill during a fever would otherwise add a level for good).
      **v = *v == &targetSwimLevel ? LoadFloatIn(f.savedKey, newGame, 0, static_cast<float>(maxSwimLevel))
                                   : LoadFloat(f.savedKey, newGame);
    }
  }

  LoadStoreStatue();
  playTime = p.GetInt("playTime");
  playTimeFrom = engine::Time().fixedTime;

  LoadFixedList(KeyOf(&swimStore::storeStatue), swimStore::storeStatue, ClassFields::NewGame(&swimStore::storeStatue),
                ValidSwimState);
  LoadFixedList(KeyOf(&Dictionary::dicStatue), Dictionary::dicStatue, ClassFields::NewGame(&Dictionary::dicStatue),
                nullptr);

  currentSwimLevel = targetSwimLevel + 1;
  updateCamera();
  // Unlocked entries are reported again: the service may have missed an earlier report.
  if (AchievementsManager::Instance)
    for (int i = 0; i <= 10 && static_cast<size_t>(i) < Dictionary::dicStatue.size(); ++i)
      if (Dictionary::dicStatue[i] != 0) AchievementsManager::Instance->ReportAchievement(i);
  // The next rate reading measures from the loaded position.
  pastScore = currentScore;
}

void textFunc::DeleteSaveData() {
  for (int* f : {&virusKill, &deadCount, &currentEnemyCount, &feverPoint}) *f = ClassFields::NewGame(f);
  for (float* f : {&mySpeed, &myAutoSpeed, &myMaxSpeed, &dropValue, &currentSwimLevel}) *f = ClassFields::NewGame(f);
  feverCoolTime = 1;

  // The next SaveData flushes these: every saved field's new-game value but the collection's,
  // a fresh start position, and no time or taps.
  engine::Preferences& p = engine::Prefs();
  p.SetInt("Scene", 0);
  ForEachSaved([&](const ClassFields::Field& f) {
    if (f.keptByNewGame) return;
    if (const int* i = std::get_if<int>(&f.newGame)) p.SetInt(f.savedKey, *i);
    else if (const float* v = std::get_if<float>(&f.newGame)) p.SetFloat(f.savedKey, *v);
    else p.SetString(f.savedKey, SetString(std::get<std::vector<int>>(f.newGame)));
  });
  p.SetInt(KeyOf(&currentScore), NewStartPosition());
  p.SetInt("playTime", 0);
  p.SetInt("totalClick", 0);

  totalClick = 0;
  playTime = 0;
  LoadData();
  DestroyEnemy();
}

}  // namespace game
