#include "game/settings/settingsPanel.h"

#include <algorithm>
#include <cmath>

#include "game/stage/RaceText.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/NumberText.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {
// Steps of a tenth, kept exact so that ten presses reach 0 or 1 and the file reads cleanly.
float Stepped(float v, int dir) {
  return std::clamp(std::round(v * 10 + static_cast<float>(dir)) / 10, 0.0f, 1.0f);
}
std::string Percent(float v) {
  return FormatText("PercentFormat", {engine::IntText(static_cast<int>(std::lround(v * 100)))});
}
}  // namespace

SaveFileActions& SaveFiles() {
  static SaveFileActions actions;
  return actions;
}

void settingsPanel::OnFirstFrame() {
  if (panel) panel->SetActive(false);
  // The file row only where the platform has files to offer (elsewhere the panel stays as it
  // is, object for object); the card grows for it, half upwards, so that it stays centred.
  engine::SceneObject* card = nullptr;
  if (panel)
    for (engine::SceneObject* c : panel->children())
      if (c->name() == "settingsPanel") card = c;
  if (SaveFiles().save && SaveFiles().load && card && !fileRow) {
    fileRow = engine::SceneFiles::CopyPrefab(scene(), "settings_file_row", card);
    fileRow->SetName("fileRow");
    // The row's buttons call this panel (a prefab names nothing outside itself).
    for (engine::SceneObject* c : fileRow->children())
      if (auto* b = c->GetComponent<engine::Button>())
        b->onClick = {{&object(), std::string(kTypeName), c->name() == "saveFileButton" ? "SaveToFile" : "LoadFromFile"}};
    card->rect.y -= kFileRowGrowth / 2;
    card->rect.h += kFileRowGrowth;
  }
  Refresh();
}

void settingsPanel::Open() {
  Refresh();
  if (panel) panel->SetActive(true);
}

void settingsPanel::Close() {
  if (panel) panel->SetActive(false);
}

template <class Fn>
void settingsPanel::Change(Fn fn) {
  engine::AppSettings s = engine::Settings();
  fn(s);
  engine::SetSettings(s);
  Refresh();
}

void settingsPanel::StepMusic(int dir) {
  Change([dir](engine::AppSettings& s) { s.musicVolume = Stepped(s.musicVolume, dir); });
}

void settingsPanel::StepSound(int dir) {
  Change([dir](engine::AppSettings& s) { s.soundVolume = Stepped(s.soundVolume, dir); });
}

void settingsPanel::ToggleMute() {
  Change([](engine::AppSettings& s) { s.muted = !s.muted; });
}

void settingsPanel::SaveToFile() {
  if (SaveFiles().save) SaveFiles().save();
}

void settingsPanel::LoadFromFile() {
  if (SaveFiles().load) SaveFiles().load();
}

void settingsPanel::OnFrame() {
  if (engine::Locale().generation() != shownGeneration_) Refresh();
}

void settingsPanel::Refresh() {
  shownGeneration_ = engine::Locale().generation();
  const engine::AppSettings& s = engine::Settings();
  if (musicSlider) musicSlider->value = s.musicVolume;
  if (soundSlider) soundSlider->value = s.soundVolume;
  if (musicText) musicText->text = Percent(s.musicVolume);
  if (soundText) soundText->text = Percent(s.soundVolume);
  if (muteCheck) muteCheck->SetActive(s.muted);
}

const engine::Description settingsPanel::description{kTypeName, {
    engine::Field("panel", &settingsPanel::panel),
    engine::Field("musicSlider", &settingsPanel::musicSlider),
    engine::Field("soundSlider", &settingsPanel::soundSlider),
    engine::Field("musicText", &settingsPanel::musicText),
    engine::Field("soundText", &settingsPanel::soundText),
    engine::Field("muteCheck", &settingsPanel::muteCheck),
    engine::Bind("Open", &settingsPanel::Open),
    engine::Bind("Close", &settingsPanel::Close),
    engine::Bind("MusicDown", &settingsPanel::MusicDown),
    engine::Bind("MusicUp", &settingsPanel::MusicUp),
    engine::Bind("SoundDown", &settingsPanel::SoundDown),
    engine::Bind("SoundUp", &settingsPanel::SoundUp),
    engine::Bind("ToggleMute", &settingsPanel::ToggleMute),
    engine::Bind("SaveToFile", &settingsPanel::SaveToFile),
    engine::Bind("LoadFromFile", &settingsPanel::LoadFromFile),
}};

}  // namespace game
