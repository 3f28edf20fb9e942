#include "platform/locale/Localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/NumberText.h"

namespace engine {

namespace {

constexpr std::string_view kEnglish = "en";

// Reads a whole file; false when it cannot be opened or read.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

}  // namespace

LocaleId LocaleId::FromCode(std::string_view code) {
  LocaleId id;
  id.code_ = std::string(code);
  return id;
}

bool LocaleId::rightToLeft() const {
  const std::string_view lang = std::string_view(code_).substr(0, code_.find('-'));
  return lang == "ar" || lang == "he" || lang == "fa" || lang == "ur";
}

const std::vector<std::string>& Localization::Codes() {
  static const std::vector<std::string> codes = {"ja", "ko", "en", "zh", "zh-TW", "es",
                                                 "ar", "fr", "de", "pt", "ru"};
  return codes;
}

Localization::Localization() {
  locales_.reserve(Codes().size());
  for (const std::string& c : Codes()) locales_.push_back(LocaleId::FromCode(c));
}

void Localization::SetSelectedLocale(const LocaleId& id) {
  selected_ = id;
  ++generation_;
  NumberFormat::Current() = NumberFormat::ForCode(id.code());
}

void Localization::ClearSelectedLocale() {
  selected_.reset();
  ++generation_;
  NumberFormat::Current() = NumberFormat{};
}

bool Localization::LoadTables(const std::string& dir) {
  namespace fs = std::filesystem;
  // Texts may change, so a key missing before may be found now.
  reportedMissing_.clear();
  ++generation_;
  bool englishUi = false;
  for (const std::string& code : Codes()) {
    const fs::path folder = fs::path(dir) / code;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    // Sorted so that loading is the same on every file system.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fec;
      if (it->path().extension() == ".json" && it->is_regular_file(fec)) files.push_back(it->path());
    }
    if (ec) {
      Log::Error("cannot list string tables in " + folder.string() + ": " + ec.message());
      continue;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string text;
      if (!ReadFile(file, text)) {
        Log::Error("cannot read string table " + file.string());
        continue;
      }
      nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
      if (doc.is_discarded()) {
        Log::Error("string table " + file.string() + " is not valid JSON, skipped");
        continue;
      }
      if (!doc.is_object()) {
        Log::Error("string table " + file.string() + " is not a JSON object, skipped");
        continue;
      }
      // "UI.dictionary.json" adds to table "UI": each feature keeps its texts in a file of its own.
      const std::string stem = file.stem().string();
      const std::string tableName = stem.substr(0, stem.find('.'));
      Table& table = tables_[code][tableName];
      for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
          Log::Error("string table " + file.string() + ": value of '" + it.key() + "' is not a string, skipped");
          continue;
        }
        table[it.key()] = it.value().get<std::string>();
      }
      if (code == kEnglish && tableName == "UI") englishUi = true;
    }
  }
  if (!englishUi) {
    Log::Error("English UI string table missing under " + dir);
    return false;
  }
  return true;
}

void Localization::SetEntry(std::string_view code, std::string_view table, std::string_view key,
                            std::string_view text) {
  tables_[std::string(code)][std::string(table)][std::string(key)] = std::string(text);
  ++generation_;
}

std::string Localization::Get(std::string_view table, std::string_view key) {
  const std::string_view code = selected_ ? std::string_view(selected_->code()) : kEnglish;
  auto lookup = [&](std::string_view c) -> const std::string* {
    auto l = tables_.find(c);
    if (l == tables_.end()) return nullptr;
    auto t = l->second.find(table);
    if (t == l->second.end()) return nullptr;
    auto e = t->second.find(key);
    return e == t->second.end() ? nullptr : &e->second;
  };
  if (const std::string* s = lookup(code)) return *s;
  if (code != kEnglish) {
    if (const std::string* s = lookup(kEnglish)) return *s;
  }
  std::string line = "missing text '" + std::string(key) + "' in table " + std::string(table) + " (" +
                     std::string(code) + ")";
  if (reportedMissing_.insert(line).second) Log::Error(line);
  return std::string(key);
}

std::string Localization::GetCounted(std::string_view table, std::string_view key, int64_t n) {
  const std::string_view code = selected_ ? std::string_view(selected_->code()) : kEnglish;
  const std::string counted = std::string(key) + "_" + std::string(PluralCategory(code, n));
  if (Has(code, table, counted)) return Get(table, counted);
  return Get(table, key);
}

std::string_view PluralCategory(std::string_view code, int64_t n) {
  const std::string_view lang = code.substr(0, code.find('-'));
  const uint64_t a = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  const uint64_t m10 = a % 10, m100 = a % 100;
  if (lang == "ru") {
    if (m10 == 1 && m100 != 11) return "one";
    if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) return "few";
    return "many";
  }
  if (lang == "ar") {
    if (a == 0) return "zero";
    if (a == 1) return "one";
    if (a == 2) return "two";
    if (m100 >= 3 && m100 <= 10) return "few";
    if (m100 >= 11) return "many";
    return "other";
  }
  // French and Portuguese count zero with one; Japanese, Korean and Chinese do not inflect.
  if (lang == "fr" || lang == "pt") return a <= 1 ? "one" : "other";
  if (lang == "ja" || lang == "ko" || lang == "zh") return "other";
  return a == 1 ? "one" : "other";
}

bool Localization::Has(std::string_view code, std::string_view table, std::string_view key) const {
  auto l = tables_.find(code);
  if (l == tables_.end()) return false;
  auto t = l->second.find(table);
  return t != l->second.end() && t->second.contains(key);
}

std::vector<std::string> Localization::Keys(std::string_view code, std::string_view table) const {
  std::vector<std::string> keys;
  auto l = tables_.find(code);
  if (l == tables_.end()) return keys;
  auto t = l->second.find(table);
  if (t == l->second.end()) return keys;
  keys.reserve(t->second.size());
  for (const auto& [k, v] : t->second) keys.push_back(k);
  return keys;
}

}  // namespace engine
