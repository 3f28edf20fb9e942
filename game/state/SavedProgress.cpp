// Saved progress of the main stage: what textFunc writes to and reads from the preferences.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/stage/textFunc.h"
#include "game/services/AchievementsManager.h"
#include "game/stores/Dictionary.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NumberText.h"

namespace game {

namespace {

// New-game values of the lists, also what damaged entries are repaired to.
constexpr const char* kNewStoreStatue = "0,0,0,0,0";
constexpr const char* kNewSwimStoreStatue = "1,0,0,0,0,0,0,0,0,0";
constexpr size_t kStoreLines = 5;
constexpr size_t kDicEntries = 15;
constexpr int kLastSwimState = 4;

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
std::string Quoted(std::string_view text) {
  constexpr size_t kMax = 80;
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kMax; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kMax) out += "...";
  return out + "\"";
}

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
  const std::string key = "storeStatue";
  std::vector<int> levels = textFunc::SetArray(kNewStoreStatue);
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
  p.SetInt("virusKill", virusKill);
  p.SetInt("deadCount", deadCount);
  p.SetInt("Scene", 1);

  p.SetFloat("targetSwimLevel", targetSwimLevel);
  p.SetFloat("autoSpeed", autoSpeed);
  p.SetFloat("feverBonus", feverBonus);
  p.SetFloat("feverDuration", feverDuration);
  p.SetFloat("tailPowerBonus", tailPowerBonus);
  p.SetFloat("swimPowerBonus", swimPowerBonus);

  p.SetInt("tutorial", tutorial);
  p.SetInt("currentScore", currentScore);
  p.SetInt("myPoint", myPoint);
  p.SetInt("swimAvailable", swimAvailabe);

  p.SetString("storeStatue", SetString(store::storeStatue));
  p.SetString("swimStoreStatue", SetString(swimStore::storeStatue));
  p.SetString("dicStatue", SetString(Dictionary::dicStatue));

  // Time played before this launch plus the game time of this one.
  p.SetInt("playTime", engine::RoundToInt(static_cast<double>(playTime) + engine::Time().fixedTime));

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

void textFunc::LoadData() {
  engine::Preferences& p = engine::Prefs();
  deadCount = p.GetInt("deadCount");
  virusKill = p.GetInt("virusKill");
  targetSwimLevel = LoadFloat("targetSwimLevel", 0);
  autoSpeed = LoadFloat("autoSpeed", 0);
  feverBonus = LoadFloat("feverBonus", 10);
  feverDuration = LoadFloat("feverDuration", 5);
  tailPowerBonus = LoadFloat("tailPowerBonus", 0);
  swimPowerBonus = LoadFloat("swimPowerBonus", 1);
  tutorial = p.GetInt("tutorial");
  currentScore = p.GetInt("currentScore");
  myPoint = p.GetInt("myPoint");
  swimAvailabe = p.GetInt("swimAvailable");

  LoadStoreStatue();
  playTime = p.GetInt("playTime");

  LoadFixedList("swimStoreStatue", swimStore::storeStatue, SetArray(kNewSwimStoreStatue), ValidSwimState);
  LoadFixedList("dicStatue", Dictionary::dicStatue, std::vector<int>(kDicEntries, 0), nullptr);

  currentSwimLevel = targetSwimLevel + 1;
  updateCamera();
  // Unlocked entries are reported again: the service may have missed an earlier report.
  if (AchievementsManager::Instance)
    for (int i = 0; i <= 10 && static_cast<size_t>(i) < Dictionary::dicStatue.size(); ++i)
      if (Dictionary::dicStatue[i] != 0) AchievementsManager::Instance->ReportAchievement(i);
}

void textFunc::DeleteSaveData() {
  virusKill = 0;
  deadCount = 0;
  mySpeed = 0;
  myAutoSpeed = 0;
  myMaxSpeed = 0;
  dropValue = 0.965f;
  currentSwimLevel = 1;
  currentEnemyCount = 0;
  feverPoint = 0;
  feverCoolTime = 1;

  // The next SaveData flushes these.
  engine::Preferences& p = engine::Prefs();
  p.SetInt("Scene", 0);
  p.SetFloat("targetSwimLevel", 0);
  p.SetFloat("autoSpeed", 0);
  p.SetFloat("feverBonus", 10);
  p.SetFloat("feverDuration", 5);
  p.SetFloat("tailPowerBonus", 0);
  p.SetFloat("swimPowerBonus", 1);
  p.SetInt("tutorial", 0);
  p.SetInt("currentScore", NewStartPosition());
  p.SetInt("myPoint", 0);
  p.SetInt("swimAvailable", 1);
  p.SetString("storeStatue", kNewStoreStatue);
  p.SetString("swimStoreStatue", kNewSwimStoreStatue);
  p.SetInt("playTime", 0);
  p.SetInt("totalClick", 0);
  p.SetInt("deadCount", 0);
  p.SetInt("virusKill", 0);

  totalClick = 0;
  playTime = 0;
  LoadData();
  DestroyEnemy();
}

}  // namespace game
