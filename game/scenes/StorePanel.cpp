#include "game/scenes/StorePanel.h"

#include <memory>
#include <string>

#include "game/scenes/SceneKit.h"
#include "game/stores/store.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {
using engine::Color;

const Color kTitle{0.12f, 0.16f, 0.3f, 1};
const Color kSubtitle{0.33f, 0.38f, 0.5f, 1};
const Color kWhite{1, 1, 1, 1};
// The menu buttons' blue: the tutorial paints the highlighted buy buttons back in the menu
// buttons' colour, so the buy buttons start in it.
const Color kBuyButton{0.32f, 0.78f, 1, 1};

// Panel geometry (canvas units): the panel sprite's title band spans y 14..160, the rows sit
// below it with a gap and end above the shadow at the bottom.
constexpr float kPanelW = 900, kPanelH = 1300;
constexpr float kRowX = 30, kRowTop = 190, kRowW = 840, kRowH = 200, kRowStep = 216;

const char* ButtonName(int line) {
  switch (line) {
    case 3: return "upgradeButton";
    case 4: return "upgradeButton2";
    case 0: return "storeButton0";
    case 1: return "storeButton1";
    default: return "storeButton2";
  }
}
}  // namespace

store* BuildStorePanel(engine::Scene& s, engine::SceneObject* uiCanvas) {
  // The store object stays active: its frame step keeps the marker on the menu button current
  // while the box is closed.
  auto* storeObj = UiObject(s, "store", uiCanvas, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  auto holder = std::make_unique<store>();
  store* st = holder.get();

  auto* box = UiObject(s, "storeBox", storeObj, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  // A modal panel: the back key closes it as its close button does. The box draws its own dim.
  auto* boxPanel = box->AddComponent<engine::Panel>();
  boxPanel->dimColor = {0, 0, 0, 0};
  boxPanel->closeHandler.push_back({storeObj, "store", "CloseStore"});
  AddImage(UiObject(s, "storeDim", box, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight}), "ui_dim",
           {1, 1, 1, 0.6f})
      ->blocksRaycasts = true;
  auto* panel = UiObject(s, "storePanel", box,
                         {(engine::kCanvasWidth - kPanelW) / 2, 300, kPanelW, kPanelH});
  AddImage(panel, "ui_panel", kWhite)->blocksRaycasts = true;
  AddImage(UiObject(s, "storeIcon", panel, {(kPanelW - 120) / 2, 27, 120, 120}), "icon_store", kWhite);
  auto* close = UiObject(s, "storeCloseButton", panel, {kPanelW - 136, 32, 110, 110});
  AddImage(close, "icon_close", kWhite);
  AddButton(close, storeObj, "store", "CloseStore");

  for (int k = 0; k < 5; ++k) {
    const size_t i = static_cast<size_t>(k);
    const std::string n = std::to_string(k);
    auto* row = UiObject(s, "storeRow" + n, panel, {kRowX, kRowTop + kRowStep * k, kRowW, kRowH});
    AddImage(row, "ui_row", kWhite);

    // Titles stay on one line ("... Lv.MAX" included) and shrink to fit; subtitles may wrap
    // to two lines.
    auto* title = AddLabel(UiObject(s, "storeTitleText" + n, row, {36, 18, 500, 82}), 46, kTitle,
                           engine::HAlign::Left, true);
    title->wrap = false;
    title->minFontSize = 22;
    auto* subtitle = AddLabel(UiObject(s, "storeSubtitleText" + n, row, {36, 104, 500, 80}), 32, kSubtitle,
                              engine::HAlign::Left);
    subtitle->minFontSize = 18;

    auto* buttonObj = UiObject(s, ButtonName(k), row, {560, 36, 256, 128});
    AddImage(buttonObj, "ui_button", kBuyButton);
    auto* button = AddButton(buttonObj, storeObj, "store", "BuyButtonCliced", k);
    // The sprite's face ends above its lip; the price is centred on the face.
    auto* price = AddLabel(UiObject(s, "storeButtonText" + n, buttonObj, {14, 8, 228, 100}), 42, kWhite,
                           engine::HAlign::Center, true);
    price->wrap = false;
    price->minFontSize = 20;

    st->storeTitleText[i] = title;
    st->storeSubitleText[i] = subtitle;
    st->storeButtonText[i] = price;
    st->storeButton[i] = button;
  }
  st->storeBox = box;
  box->SetActive(false);  // closed until the player opens it
  storeObj->Attach(std::move(holder));
  return st;
}

}  // namespace game
