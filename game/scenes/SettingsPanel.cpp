#include "game/scenes/SettingsPanel.h"

#include <memory>
#include <string>

#include "game/scenes/SceneKit.h"
#include "game/settings/settingsPanel.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {
using engine::Color;
const Color kWhite{1, 1, 1, 1};
const Color kTitle{0.12f, 0.16f, 0.3f, 1};
const Color kButton{0.32f, 0.78f, 1, 1};
const Color kStepButton{0.16f, 0.42f, 0.78f, 1};  // white text on it: 6.5:1

constexpr float kPanelW = 900, kPanelH = 1000;

// A row of - [volume bar] + at y, its caption above it.
engine::Slider* VolumeRow(engine::Scene& s, engine::SceneObject* panel, engine::SceneObject* target,
                          const std::string& name, float y, const char* down, const char* up,
                          engine::TextLabel*& caption) {
  caption = AddLabel(UiObject(s, name + "Text", panel, {70, y, 760, 80}), 48, kTitle, engine::HAlign::Left, true);
  caption->wrap = false;
  caption->minFontSize = 28;
  auto* minus = UiObject(s, name + "Down", panel, {60, y + 100, 130, 130});
  AddImage(minus, "ui_button_round", kStepButton);
  AddLabel(UiObject(s, "label", minus, {0, 8, 130, 110}), 80, kWhite, engine::HAlign::Center, true)->text = "\xE2\x88\x92";
  AddButton(minus, target, "settingsPanel", down);
  auto* plus = UiObject(s, name + "Up", panel, {kPanelW - 190, y + 100, 130, 130});
  AddImage(plus, "ui_button_round", kStepButton);
  AddLabel(UiObject(s, "label", plus, {0, 8, 130, 110}), 80, kWhite, engine::HAlign::Center, true)->text = "+";
  AddButton(plus, target, "settingsPanel", up);
  auto* bar = UiObject(s, name + "Slider", panel, {220, y + 135, kPanelW - 440, 60});
  return AddGauge(bar);
}
}  // namespace

settingsPanel* BuildSettingsPanel(engine::Scene& s, engine::SceneObject* uiCanvas, engine::SceneObject* bar) {
  auto* root = UiObject(s, "settings", uiCanvas, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  auto holder = std::make_unique<settingsPanel>();
  settingsPanel* sp = holder.get();

  auto* box = UiObject(s, "settingsBox", root, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  auto* boxPanel = box->AddComponent<engine::Panel>();
  boxPanel->dimColor = {0, 0, 0, 0};  // draws its own dim
  boxPanel->closeHandler.push_back({root, "settingsPanel", "Close"});
  AddImage(UiObject(s, "settingsDim", box, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight}), "ui_dim",
           {1, 1, 1, 0.6f})
      ->blocksRaycasts = true;
  auto* panel = UiObject(s, "settingsPanel", box, {(engine::kCanvasWidth - kPanelW) / 2, 420, kPanelW, kPanelH});
  AddImage(panel, "ui_panel", kWhite)->blocksRaycasts = true;
  auto* title = AddLabel(UiObject(s, "settingsTitle", panel, {150, 30, kPanelW - 300, 110}), 60, kWhite,
                         engine::HAlign::Center, true);
  title->wrap = false;
  title->minFontSize = 32;
  auto* close = UiObject(s, "settingsCloseButton", panel, {kPanelW - 136, 32, 110, 110});
  AddImage(close, "icon_close", kWhite);
  AddButton(close, root, "settingsPanel", "Close");

  sp->musicSlider = VolumeRow(s, panel, root, "music", 200, "MusicDown", "MusicUp", sp->musicText);
  sp->soundSlider = VolumeRow(s, panel, root, "sound", 480, "SoundDown", "SoundUp", sp->soundText);

  // Mute: a box with a mark and its caption, one button.
  auto* mute = UiObject(s, "muteButton", panel, {60, 790, kPanelW - 120, 140});
  AddImage(mute, "ui_button", {0.93f, 0.95f, 1, 1});
  AddButton(mute, root, "settingsPanel", "ToggleMute");
  auto* boxMark = UiObject(s, "muteBox", mute, {24, 15, 100, 100});
  AddImage(boxMark, "ui_button_round", kStepButton);
  auto* check = UiObject(s, "muteCheck", boxMark, {10, 10, 80, 80});
  AddImage(check, "icon_close", kWhite);
  auto* muteLabel = AddLabel(UiObject(s, "muteText", mute, {150, 10, kPanelW - 320, 110}), 48, kTitle,
                             engine::HAlign::Left, true);
  muteLabel->wrap = false;
  muteLabel->minFontSize = 28;

  sp->panel = box;
  sp->titleText = title;
  sp->muteText = muteLabel;
  sp->muteCheck = check;
  box->SetActive(false);

  // The gear at the right end of the bottom bar.
  auto* gear = UiObject(s, "settingsButton", bar, {engine::kCanvasWidth - 270, 30, 200, 200});
  AddImage(gear, "ui_button_round", kButton);
  AddImage(UiObject(s, "icon", gear, {40, 40, 120, 120}), "icon_gear");
  AddButton(gear, root, "settingsPanel", "Open");

  root->Attach(std::move(holder));
  return sp;
}

}  // namespace game
