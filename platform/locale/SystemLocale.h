#pragma once
#include <functional>
#include <string>

namespace engine {

// The game's language code for the desktop's preferred locales: the locale in force is the
// first set of LC_ALL, LC_MESSAGES and LANG; unless it is C or POSIX, the entries of LANGUAGE
// (separated by ':') come first. The first one whose language the game has wins
// ("pt_BR.UTF-8" -> "pt"; zh_TW, zh_HK, zh_MO and the Traditional script -> "zh-TW", other
// zh -> "zh"); nothing known gives "en".
using EnvLookup = std::function<const char*(const char*)>;
std::string SystemLanguageCode(const EnvLookup& env);
// Of one locale name ("de_AT.UTF-8@euro"); "" when the game has no such language.
std::string LanguageCodeOfLocale(const std::string& locale);

}  // namespace engine
