#include "game/stage/RaceText.h"

#include "platform/engine/Engine.h"
#include "platform/core/NumberText.h"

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

std::string SpeedLabelText(float speed) {
  int r = engine::RoundToInt(speed * 100.0f);
  return engine::DecimalText(static_cast<float>(r) / 100.0f) + "\xCE\xBCm/sec";
}

}  // namespace game
