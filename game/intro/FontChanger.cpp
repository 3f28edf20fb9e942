#include "game/intro/FontChanger.h"

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/RtlMirror.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {
constexpr const char* kFixedTag = "fixed";

std::string SelectedCode() {
  const auto& sel = engine::Locale().SelectedLocale();
  return sel ? sel->code() : std::string();
}
}  // namespace

const std::vector<std::string>& FontChanger::LanguageCodes() {
  static const std::vector<std::string> codes = {"ja", "ko", "en", "zh", "zh-TW", "es",
                                                 "ar", "fr", "de", "pt", "ru"};
  return codes;
}

std::string FontChanger::FontFor(std::string_view code) const {
  if (code == "ar") return ar;
  if (code == "ja") return ja;
  if (code == "ko") return ko;
  if (code == "zh") return zh;
  return zh_ch;
}

bool FontChanger::BoldFor(std::string_view code) { return code == "ar" || code == "ko" || code == "ja"; }

void FontChanger::ChangeFonts() {
  texts = engine::CurrentScene().FindComponents<engine::TextLabel>(true);
  const std::string code = SelectedCode();
  engine::Log::Debug(code);
  engine::Prefs().SetString("language", code);
  myFont = FontFor(code);
  const bool bold = BoldFor(code);
  for (engine::TextLabel* t : texts) {
    if (t->HasObject() && t->object().tag == kFixedTag) continue;
    t->font = myFont;
    t->bold = bold;
  }
  // Rows of closed panels too, so that a panel opened later already reads the new way.
  for (engine::RtlMirror* m : engine::CurrentScene().FindComponents<engine::RtlMirror>(true)) m->Follow();
}

void FontChanger::LoadLocale(const std::string& languageIdentifier) {
  auto& loc = engine::Locale();
  const engine::LocaleId id = engine::LocaleId::FromCode(languageIdentifier);
  // Every equal locale becomes the selection; the walk does not stop at the first.
  for (const engine::LocaleId& l : loc.AvailableLocales())
    if (l == id) loc.SetSelectedLocale(l);
  ChangeFonts();
}

void FontChanger::FontSelected(int idx) {
  const auto& codes = LanguageCodes();
  if (idx >= 0 && idx < static_cast<int>(codes.size())) LoadLocale(codes[static_cast<size_t>(idx)]);
  for (engine::Button* b : btns)
    if (b) b->interactable = true;
  if (idx >= 0 && idx < static_cast<int>(btns.size()) && btns[static_cast<size_t>(idx)])
    btns[static_cast<size_t>(idx)]->interactable = false;
}

void FontChanger::MarkSelected() {
  const std::string code = SelectedCode();
  const auto& codes = LanguageCodes();
  for (size_t i = 0; i < codes.size() && i < btns.size(); ++i)
    if (codes[i] == code && btns[i]) btns[i]->interactable = false;
}

void FontChanger::OnFirstFrame() {
  if (!engine::Locale().SelectedLocale()) LoadLocale("en");
  for (engine::Button* b : btns)
    if (b) b->interactable = true;
  // The language already in use (the desktop's, or the one chosen last time) starts marked,
  // so that one tap on confirm keeps it.
  MarkSelected();
  ChangeFonts();
}

const engine::Description FontChanger::description{kTypeName, {
    // The chosen language's code; missing until the first launch's choice.
    engine::Pref("language", engine::SavedType::Text, std::string("en")),
    engine::Field("ar", &FontChanger::ar),
    engine::Field("ko", &FontChanger::ko),
    engine::Field("ja", &FontChanger::ja),
    engine::Field("zh", &FontChanger::zh),
    engine::Field("zh_ch", &FontChanger::zh_ch),
    engine::Field("btns", &FontChanger::btns),
    engine::Bind("FontSelected", &FontChanger::FontSelected),
    engine::Bind("ChangeFonts", &FontChanger::ChangeFonts),
}};

void FollowStoredLanguage() {
  auto& prefs = engine::Prefs();
  if (!prefs.HasKey("language")) return;
  const std::string stored = prefs.GetString("language");
  if (stored.empty() || stored == SelectedCode()) return;
  auto& loc = engine::Locale();
  bool known = false;
  for (const engine::LocaleId& l : loc.AvailableLocales()) {
    if (l.code() == stored) {
      loc.SetSelectedLocale(l);
      known = true;
    }
  }
  if (!known) {
    // A code without a locale: texts stay in the selected one, and so does the stored code.
    if (loc.SelectedLocale()) prefs.SetString("language", loc.SelectedLocale()->code());
    return;
  }
  for (FontChanger* f : engine::CurrentScene().FindComponents<FontChanger>(true)) f->ChangeFonts();
}

}  // namespace game
