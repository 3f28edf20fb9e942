#include "platform/locale/SystemLocale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/locale/Localization.h"

namespace engine {
namespace {

TEST(SystemLocale, TheDesktopsPreferredLocaleGivesTheGamesCode) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* code;
  };
  const Case cases[] = {
      {{}, "en"},
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "pt_BR.UTF-8"}}, "pt"},
      {{{"LANG", "ru_RU.UTF-8"}}, "ru"},
      {{{"LANG", "ar_EG.UTF-8"}}, "ar"},
      {{{"LANG", "ja_JP.eucJP"}}, "ja"},
      {{{"LANG", "zh_TW.UTF-8"}}, "zh-TW"},
      {{{"LANG", "zh_HK.UTF-8"}}, "zh-TW"},
      {{{"LANG", "zh_MO"}}, "zh-TW"},
      {{{"LANG", "zh_CN.UTF-8"}}, "zh"},
      {{{"LANG", "zh_SG.UTF-8"}}, "zh"},
      {{{"LANG", "zh"}}, "zh"},
      {{{"LANG", "fr_CA.UTF-8@euro"}}, "fr"},
      {{{"LANG", "nl_NL.UTF-8"}}, "en"},  // a language the game does not have
      {{{"LANG", "C.UTF-8"}}, "en"},
      {{{"LANG", "POSIX"}}, "en"},
      // The first set of LC_ALL, LC_MESSAGES, LANG is in force.
      {{{"LC_ALL", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "es"},
      {{{"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "ko"},
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "en"},
      // LANGUAGE orders the preferences; unknown entries are passed over.
      {{{"LANGUAGE", "nl:zh_TW:en"}, {"LANG", "nl_NL.UTF-8"}}, "zh-TW"},
      {{{"LANGUAGE", "pt_BR:pt"}, {"LANG", "en_US.UTF-8"}}, "pt"},
      {{{"LANGUAGE", "nl:sv"}, {"LANG", "fr_FR.UTF-8"}}, "fr"},
      {{{"LANGUAGE", "de"}, {"LANG", "C"}}, "en"},  // ignored under the C locale
  };
  for (const Case& c : cases) {
    std::string shown;
    for (auto& [k, v] : c.env) shown += k + "=" + v + " ";
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(SystemLanguageCode(env), c.code) << shown;
  }
}

TEST(SystemLocale, LocaleNamesOfEveryGameLanguageAndTheirScripts) {
  for (const std::string& code : Localization::Codes()) {
    std::string name = code == "zh-TW" ? "zh_TW" : code;
    EXPECT_EQ(LanguageCodeOfLocale(name + ".UTF-8"), code);
  }
  EXPECT_EQ(LanguageCodeOfLocale("zh-Hant"), "zh-TW");
  EXPECT_EQ(LanguageCodeOfLocale("zh_Hant_HK"), "zh-TW");
  EXPECT_EQ(LanguageCodeOfLocale("zh-Hans"), "zh");
  EXPECT_EQ(LanguageCodeOfLocale("ZH_tw"), "zh-TW");
  EXPECT_EQ(LanguageCodeOfLocale(""), "");
  EXPECT_EQ(LanguageCodeOfLocale("english"), "");
}

}  // namespace
}  // namespace engine
