#include "platform/locale/SystemLocale.h"

#include <algorithm>
#include <cctype>

#include "platform/locale/Localization.h"

namespace engine {

namespace {
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

std::string LanguageCodeOfLocale(const std::string& locale) {
  // language[_territory][.codeset][@modifier]; some desktops write "zh-TW" or "zh_Hant_TW".
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  std::replace(name.begin(), name.end(), '-', '_');
  name = Lower(name);
  const std::string lang = name.substr(0, name.find('_'));
  if (lang.empty() || lang == "c" || lang == "posix") return "";
  if (lang == "zh") {
    const std::string rest = name.size() > 2 ? name.substr(3) : "";
    for (const char* traditional : {"tw", "hk", "mo", "hant"}) {
      size_t at = 0;
      while ((at = rest.find(traditional, at)) != std::string::npos) {
        const size_t end = at + std::char_traits<char>::length(traditional);
        const bool whole = (at == 0 || rest[at - 1] == '_') && (end == rest.size() || rest[end] == '_');
        if (whole) return "zh-TW";
        at = end;
      }
    }
    return "zh";
  }
  for (const std::string& code : Localization::Codes())
    if (code == lang) return code;
  return "";
}

std::string SystemLanguageCode(const EnvLookup& env) {
  auto get = [&](const char* var) -> std::string {
    const char* v = env ? env(var) : nullptr;
    return v ? v : "";
  };
  // The locale in force is the first of these that is set; LANGUAGE only orders the
  // preferred languages when that locale is not C (as gettext reads them).
  std::string effective;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    effective = get(var);
    if (!effective.empty()) break;
  }
  const std::string base = Lower(effective.substr(0, effective.find_first_of(".@")));
  if (base.empty() || base == "c" || base == "posix") return "en";
  const std::string list = get("LANGUAGE");
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string code = LanguageCodeOfLocale(list.substr(start, end - start));
    if (!code.empty()) return code;
    start = end + 1;
  }
  std::string code = LanguageCodeOfLocale(effective);
  return code.empty() ? "en" : code;
}

}  // namespace engine
