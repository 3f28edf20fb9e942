#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class TextLabel;
class Button;
}  // namespace engine

namespace game {

// The scene's language selector: selects the locale, remembers the code under "language" and
// gives every label of the scene the font (and weight) its language needs and every row its
// reading direction (RtlMirror). Labels tagged "fixed" keep their own font.
class FontChanger : public engine::Component {
  ENGINE_COMPONENT(FontChanger)
 public:
  // The language buttons' codes, by the index a button passes.
  static const std::vector<std::string>& LanguageCodes();
  // Font asset and weight that a code's labels get ("ar", "ja", "ko", "zh" have their own;
  // every other code, known or not, shares zh_ch; bold for ar, ko and ja).
  std::string FontFor(std::string_view code) const;
  static bool BoldFor(std::string_view code);

  std::vector<engine::TextLabel*> texts;
  std::string ar = "ar", ko = "ko", ja = "ja", zh = "zh", zh_ch = "zh_ch";
  std::string myFont;
  std::vector<engine::Button*> btns;

  void FontSelected(int idx);
  void LoadLocale(const std::string& languageIdentifier);
  void ChangeFonts();

  void OnFirstFrame() override;

 private:
  // Marks the button of the selected locale (the one the player would confirm).
  void MarkSelected();
};

// Keeps the selected locale on the code stored under "language" when something else wrote
// it (a script, a test, the end of the game): selects that locale and re-applies the fonts of
// the scene's selectors, so that texts, units and fonts never mix two languages. Runs before
// every frame.
void FollowStoredLanguage();

}  // namespace game
