#pragma once
#include <cstdint>
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Handlers.h"

namespace engine {
class SceneObject;
class Slider;
class TextLabel;
}  // namespace engine

namespace game {

// Saving the game to a file and loading one, where the platform offers the player's own files
// (the browser: a download and a file picker); unset elsewhere, where the panel's file row
// stays hidden and the command line does the same.
struct SaveFileActions {
  std::function<void()> save, load;
};
SaveFileActions& SaveFiles();

// The settings panel opened by the gear button: music volume, sound volume and mute (every
// change is heard at once and kept in the settings file, Engine::SetSettings), and the
// language (the panel's own FontChanger, as in the intro).
class settingsPanel : public engine::Component {
  ENGINE_COMPONENT(settingsPanel)
 public:
  static constexpr float kStep = 0.1f;  // one press of - or +

  // Wired by the scene.
  engine::SceneObject* panel = nullptr;  // the panel's root (carries the Panel component)
  engine::Slider* musicSlider = nullptr;
  engine::Slider* soundSlider = nullptr;
  engine::TextLabel* musicText = nullptr;  // the volumes in per cent (captions are localized texts)
  engine::TextLabel* soundText = nullptr;
  engine::SceneObject* muteCheck = nullptr;  // the mark in the mute box, shown while muted
  // Save to / load from a file (SaveFiles): prefabs/settings_file_row.json, added under the
  // panel's card where the platform offers files (the card grows by kFileRowGrowth for it).
  engine::SceneObject* fileRow = nullptr;
  static constexpr float kFileRowGrowth = 160;

  void OnFirstFrame() override;
  // A language chosen on the panel rewrites the volumes as that language writes per cent.
  void OnFrame() override;

  void Open();
  void Close();
  void MusicDown() { StepMusic(-1); }
  void MusicUp() { StepMusic(1); }
  void SoundDown() { StepSound(-1); }
  void SoundUp() { StepSound(1); }
  void ToggleMute();
  void SaveToFile();
  void LoadFromFile();
  // Shows the current volumes and mute.
  void Refresh();

 private:
  // Changes the settings through fn, applies and stores them, shows them.
  template <class Fn>
  void Change(Fn fn);
  void StepMusic(int dir);
  void StepSound(int dir);
  uint64_t shownGeneration_ = 0;
};

}  // namespace game
