#include "platform/locale/Localization.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Collects log lines in a sink of its own; writes table files into a scratch folder.
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_.echoErrors = false;
    Log::SetSink(&sink_);
  }
  void TearDown() override {
    Log::SetSink(nullptr);
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const LogLine& l : sink_.Lines())
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }
  const fs::path& Dir() {
    if (dir_.empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      dir_ = fs::temp_directory_path() /
             ("eggrace-strings-" + std::to_string(::getpid()) + "-" + info->name());
      fs::remove_all(dir_);
      fs::create_directories(dir_);
    }
    return dir_;
  }
  void WriteTable(const std::string& code, const std::string& table, const std::string& text) {
    fs::create_directories(Dir() / code);
    std::ofstream(Dir() / code / (table + ".json"), std::ios::binary) << text;
  }

  LogSink sink_;
  Localization loc_;
  fs::path dir_;
};

TEST_F(LocalizationTest, LocalesFollowTheCodesInOrder) {
  const std::vector<std::string> expected = {"ja", "ko", "en", "zh", "zh-TW", "es", "ar", "fr", "de", "pt", "ru"};
  EXPECT_EQ(Localization::Codes(), expected);
  ASSERT_EQ(loc_.AvailableLocales().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(loc_.AvailableLocales()[i].code(), expected[i]);
  EXPECT_FALSE(loc_.SelectedLocale().has_value());
}

TEST_F(LocalizationTest, LocaleIdKeepsTheCodeAsGiven) {
  EXPECT_EQ(LocaleId::FromCode("zh-TW").code(), "zh-TW");
  EXPECT_EQ(LocaleId::FromCode("zh-TW"), LocaleId::FromCode("zh-TW"));
  EXPECT_NE(LocaleId::FromCode("zh-TW"), LocaleId::FromCode("zh_TW"));
  EXPECT_NE(LocaleId::FromCode("en"), LocaleId::FromCode("EN"));
  EXPECT_NE(LocaleId::FromCode("zh"), LocaleId::FromCode("zh-TW"));
}

TEST_F(LocalizationTest, GetFallsBackFromSelectedToEnglishToTheKey) {
  loc_.SetEntry("en", "UI", "A", "A-en");
  loc_.SetEntry("en", "UI", "B", "B-en");
  loc_.SetEntry("ja", "UI", "A", "A-ja");
  loc_.SetEntry("ja", "Other", "C", "C-ja-other");

  // Nothing selected reads English.
  EXPECT_EQ(loc_.Get("UI", "A"), "A-en");
  EXPECT_EQ(loc_.GetLocalizedString("A"), "A-en");

  loc_.SetSelectedLocale(LocaleId::FromCode("ja"));
  EXPECT_EQ(loc_.Get("UI", "A"), "A-ja");
  EXPECT_EQ(loc_.Get("UI", "B"), "B-en");
  EXPECT_TRUE(Errors().empty()) << "an English fallback is not a missing text";
  // Tables do not leak into each other.
  EXPECT_EQ(loc_.Get("UI", "C"), "C");
  EXPECT_EQ(loc_.Get("Other", "C"), "C-ja-other");

  loc_.SetSelectedLocale(LocaleId::FromCode("ko"));  // no texts at all
  EXPECT_EQ(loc_.Get("UI", "A"), "A-en");

  loc_.ClearSelectedLocale();
  EXPECT_EQ(loc_.Get("UI", "A"), "A-en");
}

TEST_F(LocalizationTest, MissingKeyIsLoggedOnce) {
  loc_.SetEntry("en", "UI", "A", "A-en");
  loc_.SetSelectedLocale(LocaleId::FromCode("ja"));
  EXPECT_EQ(loc_.Get("UI", "STRING_099"), "STRING_099");
  EXPECT_EQ(loc_.Get("UI", "STRING_099"), "STRING_099");
  EXPECT_EQ(loc_.GetLocalizedString("STRING_099"), "STRING_099");
  ASSERT_EQ(Errors(), std::vector<std::string>{"missing text 'STRING_099' in table UI (ja)"});

  EXPECT_EQ(loc_.Get("UI", "STRING_100"), "STRING_100");
  EXPECT_EQ(loc_.Get("UI", "STRING_100"), "STRING_100");
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors().back(), "missing text 'STRING_100' in table UI (ja)");

  // Another table is another text.
  EXPECT_EQ(loc_.Get("Trivia", "STRING_099"), "STRING_099");
  EXPECT_EQ(Errors().size(), 3u);
  EXPECT_EQ(Errors().back(), "missing text 'STRING_099' in table Trivia (ja)");

  loc_.ClearSelectedLocale();
  EXPECT_EQ(loc_.Get("UI", "STRING_101"), "STRING_101");
  EXPECT_EQ(Errors().back(), "missing text 'STRING_101' in table UI (en)");
}

TEST_F(LocalizationTest, UnknownLocaleCodeReadsEnglish) {
  loc_.SetEntry("en", "UI", "A", "A-en");
  loc_.SetSelectedLocale(LocaleId::FromCode("xx-YY"));
  EXPECT_EQ(loc_.SelectedLocale()->code(), "xx-YY");
  EXPECT_EQ(loc_.Get("UI", "A"), "A-en");
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(loc_.Get("UI", "Z"), "Z");
  EXPECT_EQ(Errors(), std::vector<std::string>{"missing text 'Z' in table UI (xx-YY)"});
}

TEST_F(LocalizationTest, LoadTablesReadsEveryTableOfEveryLocale) {
  WriteTable("en", "UI", R"({"A": "A-en", "B": "B-en"})");
  WriteTable("en", "Trivia", R"({"T1": "Sperm cells swim."})");
  WriteTable("zh-TW", "UI", "{\"A\": \"\xE4\xBD\xA0\xE5\xA5\xBD\"}");  // 你好
  ASSERT_TRUE(loc_.LoadTables(Dir().string()));
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(loc_.Keys("en", "UI"), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(loc_.Has("en", "Trivia", "T1"));
  EXPECT_FALSE(loc_.Has("en", "Trivia", "A"));
  EXPECT_FALSE(loc_.Has("ja", "UI", "A"));
  loc_.SetSelectedLocale(LocaleId::FromCode("zh-TW"));
  EXPECT_EQ(loc_.Get("UI", "A"), "\xE4\xBD\xA0\xE5\xA5\xBD");
  EXPECT_EQ(loc_.Get("UI", "B"), "B-en");
  EXPECT_EQ(loc_.Get("Trivia", "T1"), "Sperm cells swim.");
}

TEST_F(LocalizationTest, PartFilesAddToTheirTable) {
  WriteTable("en", "UI", R"({"A": "A-en"})");
  WriteTable("en", "UI.dictionary", R"({"D": "D-en"})");
  WriteTable("ja", "UI.dictionary", R"({"D": "D-ja"})");
  ASSERT_TRUE(loc_.LoadTables(Dir().string()));
  EXPECT_EQ(loc_.Keys("en", "UI"), (std::vector<std::string>{"A", "D"}));
  EXPECT_TRUE(loc_.Keys("en", "UI.dictionary").empty());
  loc_.SetSelectedLocale(LocaleId::FromCode("ja"));
  EXPECT_EQ(loc_.Get("UI", "D"), "D-ja");
  EXPECT_EQ(loc_.Get("UI", "A"), "A-en");
}

TEST_F(LocalizationTest, LoadTablesSkipsBadFilesAndValues) {
  WriteTable("en", "UI", R"({"A": "A-en", "N": 5, "L": ["x"], "O": {"k": "v"}, "Z": null, "B": "B-en"})");
  WriteTable("ja", "UI", R"({"A": "A-ja", )");  // cut off
  WriteTable("ko", "UI", R"(["A", "B"])");
  WriteTable("fr", "UI", "");
  ASSERT_TRUE(loc_.LoadTables(Dir().string()));

  EXPECT_EQ(loc_.Keys("en", "UI"), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(loc_.Keys("ja", "UI").empty());
  EXPECT_TRUE(loc_.Keys("ko", "UI").empty());
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 7u) << "four values and three files";
  auto mentions = [&](const std::string& part) {
    for (const std::string& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mentions((Dir() / "ja" / "UI.json").string()));
  EXPECT_TRUE(mentions((Dir() / "ko" / "UI.json").string()));
  EXPECT_TRUE(mentions((Dir() / "fr" / "UI.json").string()));
  EXPECT_TRUE(mentions("'N'"));
  EXPECT_TRUE(mentions("'Z'"));

  loc_.SetSelectedLocale(LocaleId::FromCode("ja"));
  EXPECT_EQ(loc_.Get("UI", "A"), "A-en");
}

TEST_F(LocalizationTest, LoadTablesWithoutEnglishUiFails) {
  EXPECT_FALSE(loc_.LoadTables((Dir() / "nothing-here").string()));
  EXPECT_EQ(Errors().size(), 1u);

  WriteTable("ja", "UI", R"({"A": "A-ja"})");
  WriteTable("en", "Trivia", R"({"T1": "t"})");
  EXPECT_FALSE(loc_.LoadTables(Dir().string()));
  // What was there is still loaded.
  EXPECT_TRUE(loc_.Has("ja", "UI", "A"));

  WriteTable("en", "UI", "not json");
  EXPECT_FALSE(loc_.LoadTables(Dir().string()));
}

// Counted texts take the language's plural form where its table has one, else the plain entry.
TEST_F(LocalizationTest, CountedTextsTakeTheLanguagesPluralForm) {
  struct Case {
    const char* code;
    int64_t n;
    const char* category;
  } cases[] = {
      {"ru", 1, "one"},   {"ru", 21, "one"},   {"ru", 11, "many"},  {"ru", 2, "few"},    {"ru", 24, "few"},
      {"ru", 12, "many"}, {"ru", 5, "many"},   {"ru", 0, "many"},   {"ru", 1210, "many"}, {"ar", 0, "zero"},
      {"ar", 1, "one"},   {"ar", 2, "two"},    {"ar", 3, "few"},    {"ar", 1210, "few"},  {"ar", 11, "many"},
      {"ar", 1130, "many"}, {"ar", 100, "other"}, {"ar", 102, "other"}, {"fr", 0, "one"}, {"fr", 1, "one"},
      {"fr", 2, "other"}, {"pt", 1, "one"},    {"en", 1, "one"},    {"en", 0, "other"},  {"de", -1, "one"},
      {"ja", 1, "other"}, {"zh-TW", 1, "other"},
  };
  for (const Case& c : cases) EXPECT_EQ(PluralCategory(c.code, c.n), c.category) << c.code << " " << c.n;

  loc_.SetEntry("en", "UI", "Pts", "{0} point");
  loc_.SetEntry("ru", "UI", "Pts", "{0} очков");
  loc_.SetEntry("ru", "UI", "Pts_one", "{0} очко");
  loc_.SetEntry("ru", "UI", "Pts_few", "{0} очка");
  loc_.SetSelectedLocale(LocaleId::FromCode("ru"));
  EXPECT_EQ(loc_.GetCounted("UI", "Pts", 21), "{0} очко");
  EXPECT_EQ(loc_.GetCounted("UI", "Pts", 3), "{0} очка");
  EXPECT_EQ(loc_.GetCounted("UI", "Pts", 7), "{0} очков");  // no "_many": the plain entry
  loc_.SetSelectedLocale(LocaleId::FromCode("de"));
  EXPECT_EQ(loc_.GetCounted("UI", "Pts", 1), "{0} point");  // nothing in German: English
  EXPECT_TRUE(Errors().empty());
}

TEST_F(LocalizationTest, LoadedTextsReplaceEarlierOnesAndMissingIsReportedAgain) {
  loc_.SetEntry("en", "UI", "A", "old");
  EXPECT_EQ(loc_.Get("UI", "B"), "B");
  WriteTable("en", "UI", R"({"A": "new"})");
  ASSERT_TRUE(loc_.LoadTables(Dir().string()));
  EXPECT_EQ(loc_.Get("UI", "A"), "new");
  EXPECT_EQ(loc_.Get("UI", "B"), "B");
  EXPECT_EQ(Errors().size(), 2u);
}

// Code points, not bytes: the limits are about what fits on a phone label.
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// "PointsFormat_few": a language's own plural form of an English key, which English needs
// no entry for.
bool IsPluralFormOfEnglishKey(const Localization& loc, const std::string& k) {
  for (const char* form : {"_zero", "_one", "_two", "_few", "_many", "_other"}) {
    const std::string suffix = form;
    if (k.size() > suffix.size() && k.ends_with(suffix) && loc.Has("en", "UI", k.substr(0, k.size() - suffix.size())))
      return true;
  }
  return false;
}

TEST_F(LocalizationTest, ShippedTablesAreCompleteInEveryLocale) {
  const std::string dir = engine::AssetDir() + "/strings";
  ASSERT_TRUE(loc_.LoadTables(dir));
  EXPECT_TRUE(Errors().empty()) << Errors().front();

  const std::vector<std::string> english = loc_.Keys("en", "UI");
  ASSERT_FALSE(english.empty());
  for (const std::string& code : Localization::Codes()) {
    SCOPED_TRACE(code);
    const std::vector<std::string> keys = loc_.Keys(code, "UI");
    ASSERT_FALSE(keys.empty()) << "no UI table";
    for (const std::string& k : english) EXPECT_TRUE(loc_.Has(code, "UI", k)) << "missing " << k;
    for (const std::string& k : keys)
      EXPECT_TRUE(loc_.Has("en", "UI", k) || IsPluralFormOfEnglishKey(loc_, k)) << "English lacks " << k;
    loc_.SetSelectedLocale(LocaleId::FromCode(code));
    for (const std::string& k : keys) EXPECT_FALSE(loc_.Get("UI", k).empty()) << "empty " << k;
  }
  // Every other table present in a locale matches English too.
  for (const auto& entry : fs::directory_iterator(fs::path(dir) / "en")) {
    const std::string table = entry.path().stem().string();
    for (const std::string& code : Localization::Codes())
      for (const std::string& k : loc_.Keys(code, table))
        EXPECT_TRUE(loc_.Has("en", table, k) || (table == "UI" && IsPluralFormOfEnglishKey(loc_, k)))
            << code << "/" << table << " has " << k;
  }
}

// The texts the game shows are laid out in their labels by the window tests
// (tests/sdl/ShippedTextsFitTest.cpp). The hint has no label yet: it stays short enough for one.
TEST_F(LocalizationTest, TheHintTextStaysShort) {
  ASSERT_TRUE(loc_.LoadTables(engine::AssetDir() + "/strings"));
  for (const std::string& code : Localization::Codes()) {
    loc_.SetSelectedLocale(LocaleId::FromCode(code));
    EXPECT_LE(CodePoints(loc_.GetLocalizedString("GetShowHintText")), 60u) << code;
  }
}

}  // namespace
}  // namespace engine
