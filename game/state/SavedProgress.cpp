// Saved progress of the main stage: what textFunc writes to and reads from the preferences.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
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
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/core/Utf8.h"

namespace game {

namespace {

// The saved class-level fields, their keys, valid values and new-game values (also what
// damaged entries are repaired to) come from the classes' own descriptions.
using engine::Description;
using engine::DescriptionRow;
using engine::SavedKey;

// Every saved class-level field of every class.
template <class Fn>
void ForEachSaved(Fn&& fn) {
  for (const DescriptionRow* row : Description::SavedRows())
    if (row->kind() == DescriptionRow::Kind::ClassField) fn(*row);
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

// An int key. One saved as another type is damage (it would read as 0 without a word): it takes
// its new-game value, with a line; one outside the key's range is clamped into it, with a line.
// A missing one reads as 0.
int LoadInt(const SavedKey& key, int newGame) {
  const std::optional<engine::PrefValue> v = engine::Prefs().GetValue(key.key);
  if (!v) return 0;
  const int* i = std::get_if<int>(&*v);
  if (!i) {
    ReportRepair(key.key, std::holds_alternative<float>(*v) ? "a decimal number" : "a text", engine::IntText(newGame));
    return newGame;
  }
  if (key.range.Contains(*i)) return *i;
  const int clamped = static_cast<int>(key.range.Clamp(*i));
  ReportRepair(key.key, engine::IntText(*i), engine::IntText(clamped));
  return clamped;
}

// A float key; NaN or infinity would poison every speed and timer computed from it, and a
// value outside the key's range is damage like NaN is.
float LoadFloat(const SavedKey& key, float newGame) {
  const float v = engine::Prefs().GetFloat(key.key);
  if (std::isfinite(v) && key.range.Contains(v)) return v;
  ReportRepair(key.key, engine::DecimalText(v), engine::DecimalText(newGame));
  return newGame;
}

// A list key decoded into a table of fixed size: entries come from the start of the saved
// list, missing ones from the new-game list; a piece that is not an integer, or outside the
// key's entry bounds, takes its new-game value. A key that was never written is the new-game
// list without a complaint.
void LoadFixedList(std::vector<int>& table) {
  const SavedKey& key = Description::SavedOf(&table);
  const std::vector<int>& newGame = std::get<std::vector<int>>(key.newGame);
  table = newGame;
  if (!engine::Prefs().HasKey(key.key)) return;
  const std::string text = engine::Prefs().GetString(key.key);
  const std::vector<Piece> saved = Decode(text);
  // Surplus entries past the table are dropped, not repaired.
  bool damaged = saved.size() < table.size();
  for (size_t i = 0; i < table.size() && i < saved.size(); ++i) {
    const bool ok = saved[i].ok && key.EntryRange(i).Contains(saved[i].value);
    if (!ok) damaged = true;
    table[i] = ok ? saved[i].value : newGame[i];
  }
  if (damaged) ReportRepair(key.key, Quoted(text), textFunc::SetString(table));
}

// The store levels take the saved list's length (at least one entry a line, a missing one
// from the new-game list); a level outside its line's bounds is clamped into them. Entries
// past the lines are kept as they are so that they are saved back unchanged.
void LoadStoreStatue() {
  const SavedKey& key = Description::SavedOf(&store::storeStatue);
  const std::vector<int>& levels = std::get<std::vector<int>>(key.newGame);
  if (!engine::Prefs().HasKey(key.key)) {
    store::storeStatue = levels;
    return;
  }
  const std::string text = engine::Prefs().GetString(key.key);
  bool damaged = false;
  std::vector<int> saved;
  for (const Piece& piece : Decode(text)) {
    saved.push_back(piece.value);
    if (!piece.ok) damaged = true;
  }
  if (saved.size() < key.minLength) {
    damaged = true;
    for (size_t i = saved.size(); i < key.minLength; ++i) saved.push_back(levels[i]);
  }
  for (size_t i = 0; i < saved.size(); ++i) {
    const engine::Bounds b = key.EntryRange(i);
    if (!b.Contains(saved[i])) {
      saved[i] = static_cast<int>(b.Clamp(saved[i]));
      damaged = true;
    }
  }
  if (damaged) ReportRepair(key.key, Quoted(text), textFunc::SetString(saved));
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
  // Every key the game saves is described (with the keys that no field holds).
  for (const DescriptionRow* row : Description::SavedRows())
    if (values.count(row->saved()->key)) report.known = true;

  auto scene = values.find("Scene");
  const int* sceneValue = intOf("Scene");
  if (scene != values.end() && (!sceneValue || !Description::FindSaved("Scene")->range.Contains(*sceneValue)))
    return damaged("its Scene is " + (sceneValue ? engine::IntText(*sceneValue) : std::string("not a number")));
  if (!sceneValue || *sceneValue != 1) {
    report.summary = sceneValue && *sceneValue == 2 ? "the game just finished" : "no race";
    return report;
  }
  // A race: it needs a position the game could have reached and points to spend.
  const std::string& positionKey = Description::KeyOf(&textFunc::currentScore);
  const std::string& pointsKey = Description::KeyOf(&textFunc::myPoint);
  const int* position = intOf(positionKey);
  const int* points = intOf(pointsKey);
  if (!position) return damaged("a race without a whole number " + positionKey);
  if (!Description::SavedOf(&textFunc::currentScore).range.Contains(*position))
    return damaged("a race at " + positionKey + " " + engine::IntText(*position));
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
  ForEachSaved([&](const DescriptionRow& f) {
    const engine::FieldPtr field = f.classField();
    const std::string& key = f.saved()->key;
    if (int* const* i = std::get_if<int*>(&field)) p.SetInt(key, **i);
    else if (float* const* v = std::get_if<float*>(&field)) p.SetFloat(key, **v);
    else p.SetString(key, SetString(*std::get<std::vector<int>*>(field)));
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
  p.SetString(Description::KeyOf(&swimStore::storeStatue), SetString(swimStore::storeStatue));
  p.SetFloat(Description::KeyOf(&targetSwimLevel), targetSwimLevel);
  p.Save();
}

void textFunc::LoadData() {
  engine::Preferences& p = engine::Prefs();
  // Numbers: an int reads as saved (0 when missing); a float that is not finite or outside its
  // key's range is repaired to its new-game value.
  for (const DescriptionRow& f : description.rows()) {
    if (f.kind() != DescriptionRow::Kind::ClassField || !f.saved()) continue;
    const engine::FieldPtr field = f.classField();
    if (int* const* i = std::get_if<int*>(&field)) **i = LoadInt(*f.saved(), std::get<int>(f.newGame()));
    else if (float* const* v = std::get_if<float*>(&field)) **v = LoadFloat(*f.saved(), std::get<float>(f.newGame()));
  }

  LoadStoreStatue();
  playTime = p.GetInt("playTime");
  playTimeFrom = engine::Time().fixedTime;

  LoadFixedList(swimStore::storeStatue);
  LoadFixedList(Dictionary::dicStatue);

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
  for (int* f : {&virusKill, &deadCount, &currentEnemyCount, &feverPoint}) *f = Description::NewGame(f);
  for (float* f : {&mySpeed, &myAutoSpeed, &myMaxSpeed, &dropValue, &currentSwimLevel}) *f = Description::NewGame(f);
  feverCoolTime = kFeverCoolTime;

  // The next SaveData flushes these: every saved field's new-game value but the collection's,
  // a fresh start position, and no time or taps.
  engine::Preferences& p = engine::Prefs();
  p.SetInt("Scene", 0);
  ForEachSaved([&](const DescriptionRow& f) {
    const SavedKey& k = *f.saved();
    if (k.keptByNewGame) return;
    if (const int* i = std::get_if<int>(&k.newGame)) p.SetInt(k.key, *i);
    else if (const float* v = std::get_if<float>(&k.newGame)) p.SetFloat(k.key, *v);
    else p.SetString(k.key, SetString(std::get<std::vector<int>>(k.newGame)));
  });
  p.SetInt(Description::KeyOf(&currentScore), NewStartPosition());
  p.SetInt("playTime", 0);
  p.SetInt("totalClick", 0);

  totalClick = 0;
  playTime = 0;
  LoadData();
  DestroyEnemy();
}

}  // namespace game
