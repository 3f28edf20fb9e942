#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A locale identifier made from a code ("en", "zh-TW", ...).
class LocaleId {
 public:
  LocaleId() = default;
  static LocaleId FromCode(std::string_view code);
  const std::string& code() const { return code_; }
  // The language is written right to left (Arabic and its neighbours).
  bool rightToLeft() const;
  friend bool operator==(const LocaleId&, const LocaleId&) = default;

 private:
  std::string code_;
};

// Locales, the selected locale and string tables (assets/strings/<code>/<table>.json, or
// <table>.<part>.json merged into the same table, each a flat
// JSON object of key -> text).
class Localization {
 public:
  // "ja", "ko", "en", "zh", "zh-TW", "es", "ar", "fr", "de", "pt", "ru", in this order.
  static const std::vector<std::string>& Codes();

  Localization();
  const std::vector<LocaleId>& AvailableLocales() const { return locales_; }
  const std::optional<LocaleId>& SelectedLocale() const { return selected_; }
  // Numbers follow the selected locale's format (NumberFormat::Current).
  void SetSelectedLocale(const LocaleId& id);
  void ClearSelectedLocale();
  // Counts changes of the selected locale and of the tables: a text read at one generation
  // is current while the count stays the same.
  uint64_t generation() const { return generation_; }

  // Loads every table file found under dir/<code>/. Returns false (error logged) when the
  // English UI table is missing. A file that does not parse is logged and skipped.
  bool LoadTables(const std::string& dir);
  // Sets one entry directly (tests).
  void SetEntry(std::string_view code, std::string_view table, std::string_view key, std::string_view text);

  // The entry of table `table` in the selected locale (English when none is selected);
  // missing there, the English entry; missing there too, the key itself, with one error log
  // line per missing key.
  std::string Get(std::string_view table, std::string_view key);
  std::string GetLocalizedString(std::string_view key) { return Get("UI", key); }
  // The entry for a count of n: key + "_" + n's plural category in the selected language
  // ("_one", "_few", ...) where the table has one, else the plain key as Get finds it.
  std::string GetCounted(std::string_view table, std::string_view key, int64_t n);
  bool Has(std::string_view code, std::string_view table, std::string_view key) const;
  // Keys of a table in a locale (for the completeness test).
  std::vector<std::string> Keys(std::string_view code, std::string_view table) const;

 private:
  using Table = std::map<std::string, std::string, std::less<>>;
  std::vector<LocaleId> locales_;
  std::optional<LocaleId> selected_;
  std::map<std::string, std::map<std::string, Table, std::less<>>, std::less<>> tables_;  // code -> table -> entries
  std::set<std::string, std::less<>> reportedMissing_;
  uint64_t generation_ = 1;
};

// The plural category of the whole number n in a language (the common rules of each of the
// game's languages): "zero", "one", "two", "few", "many" or "other".
std::string_view PluralCategory(std::string_view code, int64_t n);

}  // namespace engine
