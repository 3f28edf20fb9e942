#include "game/stage/RaceText.h"

#include <cmath>

#include "platform/core/NumberText.h"
#include "platform/engine/Engine.h"

namespace game {

std::string RacePositionText(int score, int64_t& scratch) {
  const std::string language = engine::Prefs().GetString("language");
  if (language != "ko" && language != "ja" && language != "zh" && language != "zh_ch")
    return engine::GroupedText(score);
  std::string text;
  scratch = score;
  if (score >= 100000000) {
    int64_t q = scratch / 100000000;
    text = engine::IntText(q) + engine::Locale().GetLocalizedString("STRING_007");
    scratch = scratch - q * 100000000;
  }
  if (scratch >= 10000) {
    int64_t q = scratch / 10000;
    text += engine::IntText(q) + engine::Locale().GetLocalizedString("STRING_008");
    scratch = scratch - q * 10000;
  }
  if (scratch >= 1) text += engine::IntText(scratch);
  return text;
}

std::string PositionPlateText(int score, const std::string& positionText) {
  engine::Localization& locale = engine::Locale();
  // "1 ahead" would say someone is still in front: at the egg the cell leads the race.
  if (score <= 1) return locale.GetLocalizedString("FirstPlace");
  return positionText + locale.GetLocalizedString("STRING_006");
}

namespace {

std::string Substitute(std::string pattern, std::initializer_list<std::string> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    // "{n}" with a single digit n names an argument; anything else is kept as written.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
        pattern[i + 1] <= '9') {
      const size_t n = static_cast<size_t>(pattern[i + 1] - '0');
      if (n < args.size()) {
        out += *(args.begin() + n);
        i += 2;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace

std::string FormatText(std::string_view key, std::initializer_list<std::string> args) {
  return Substitute(engine::Locale().GetLocalizedString(key), args);
}

std::string FormatCounted(std::string_view key, int64_t count, std::initializer_list<std::string> args) {
  return Substitute(engine::Locale().GetCounted("UI", key, count), args);
}

std::string FigureText(int64_t v) { return engine::GroupedText(v); }

std::string FigureText(float v) {
  // Whole floats up to 2^53 convert exactly; the prices and figures are far below it.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15f)
    return engine::GroupedText(static_cast<int64_t>(v));
  return engine::DecimalText(v);
}

std::string PointsText(int64_t points) { return FormatCounted("PointsFormat", points, {FigureText(points)}); }

std::string PriceText(float price) {
  const int64_t count = std::isfinite(price) ? static_cast<int64_t>(price) : 0;
  return FormatCounted("PriceFormat", count, {FigureText(price)});
}

std::string SpeedLabelText(float speed) {
  int r = engine::RoundToInt(speed * 100.0f);
  return FormatText("SpeedFormat", {engine::DecimalText(static_cast<float>(r) / 100.0f)});
}

std::string RateText(int32_t perSecond) { return FormatText("RateFormat", {FigureText(int64_t{perSecond})}); }

std::string PlayTimeText(int seconds) {
  const int h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
  return FormatText("PlayTimeFormat", {FigureText(int64_t{h}), engine::IntText(m), engine::IntText(s)});
}

}  // namespace game
