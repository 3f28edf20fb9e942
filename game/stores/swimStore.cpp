#include "game/stores/swimStore.h"

#include <algorithm>

#include "game/actors/MAINCHARACTER.h"
#include "game/stage/RaceText.h"
#include "game/stage/textFunc.h"
#include "game/stores/AdsLearnNewSwim.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/NumberText.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace game {

const float swimStore::storeValue[10][3][2] = {
    {{1.8f, 540}, {2.08f, 630}, {2.41f, 720}},
    {{3.24f, 970}, {3.75f, 1130}, {4.35f, 1300}},
    {{4.67f, 2190}, {5.4f, 2530}, {6.26f, 2930}},
    {{8.4f, 3940}, {9.73f, 4560}, {11.27f, 5280}},
    {{14.17f, 7090}, {16.42f, 8210}, {19.01f, 9510}},
    {{25.51f, 12750}, {29.55f, 14770}, {34.22f, 17110}},
    {{40.81f, 24490}, {47.28f, 28370}, {54.76f, 32860}},
    {{63.47f, 44080}, {75.1f, 51060}, {88.57f, 59140}},
    {{90.18f, 89260}, {104.88f, 103390}, {113.06f, 119760}},
    {{128.52f, 160670}, {136.78f, 186100}, {159.51f, 215560}},
};

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};

template <class T>
T* At(const std::vector<T*>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : nullptr;
}

void SetText(engine::TextLabel* label, const std::string& text) {
  if (label) label->text = text;
}

void Show(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

std::string Localized(const std::string& key) { return engine::Locale().GetLocalizedString(key); }

}  // namespace

int swimStore::State(int i) {
  return i >= 0 && static_cast<size_t>(i) < storeStatue.size() ? storeStatue[static_cast<size_t>(i)] : 0;
}

std::string swimStore::GetStoreName(int i) const { return Localized("storeName_" + engine::IntText(i)); }
std::string swimStore::GetStoreInfo(int i) const { return Localized("storeInfo_" + engine::IntText(i)); }
std::string swimStore::GetStoreSubitleText() const { return Localized("GetStoreSubitleText"); }
std::string swimStore::ads() const { return Localized("ads"); }

float swimStore::MultiplierFor(const std::vector<int>& states) {
  float m = 1;
  for (int i = 0; i < kStyles && static_cast<size_t>(i) < states.size(); ++i) {
    const int s = states[static_cast<size_t>(i)];
    // Single-precision additions in exactly this order.
    if (s >= 2) m += storeValue[i][0][0];
    if (s >= 3) m += storeValue[i][1][0];
    if (s >= 4) m += storeValue[i][2][0];
  }
  return m;
}

float swimStore::MultiplierAfterVideo(int i) {
  std::vector<int> after = storeStatue;
  if (after.size() < static_cast<size_t>(kStyles)) after.resize(kStyles, 0);
  if (i >= 0 && i < kStyles) after[static_cast<size_t>(i)] = std::max(after[static_cast<size_t>(i)], 2);
  return MultiplierFor(after);
}

void swimStore::MultiplierCalc() {
  multipleier = MultiplierFor(storeStatue);
  SetText(multipleuer, FormatText("SwimMultiplierFormat", {engine::DecimalText(multipleier)}));
}

void swimStore::Buyable() {
  buyable = false;
  const float points = static_cast<float>(textFunc::myPoint);
  for (int i = 0; i < kStyles; ++i) {
    const int s = State(i);
    engine::TextLabel* title = At(storeTitleText, i);
    engine::TextLabel* subtitle = At(storeSubitleText, i);
    engine::TextLabel* label = At(storeButtonText, i);
    engine::Button* button = At(storeButton, i);
    engine::SceneObject* iconObj = At(icon, i);
    engine::Image* iconImage = iconObj ? iconObj->GetComponent<engine::Image>() : nullptr;
    const size_t picture = s == 0 ? 0 : static_cast<size_t>(i) + 1;
    if (iconImage && picture < img.size()) iconImage->sprite = img[picture];

    if (s >= 4) {
      SetText(title, FormatText("SwimLevelMax", {GetStoreName(i)}));
      SetText(label, Localized("SwimMax"));
      SetText(subtitle, GetStoreInfo(i));
    } else if (s >= 1) {
      SetText(title, FormatText("SwimLevelFormat", {GetStoreName(i), engine::IntText(s)}));
      SetText(label, PriceText(storeValue[i][s - 1][1]));
      SetText(subtitle, GetStoreInfo(i));
    } else {
      SetText(title, "?????");
      SetText(label, "?????");
      SetText(subtitle, GetStoreSubitleText());
    }

    engine::Image* face = button ? button->image() : nullptr;
    // While the tutorial asks for the first style, its button glows as the tutorial marks.
    const bool tutorialMeansIt = i == 0 && s == 1 && textFunc::tutorial == kFirstStyleTutorialStep;
    if (face) face->color = tutorialMeansIt ? textFunc::highlightYellow : kWhite;
    bool interactable = false;
    if (s <= 0) {
      // The hidden style right after a revealed one is on offer for an ad.
      if (i >= 1 && State(i - 1) >= 1) {
        if (face) face->color = videoOfferColor;
        SetText(label, ads());
        SetText(subtitle, Localized("swimOfferSubtitle"));
        interactable = true;
      }
    } else if (s >= 4) {
      interactable = true;
    } else if (!(storeValue[i][s - 1][1] > points)) {
      interactable = true;
      buyable = true;
    }
    if (button) button->interactable = interactable;
  }
}

void swimStore::BuyButtonClicked(int i) {
  if (i < 0 || i >= kStyles) return;
  const int s = State(i);
  if (s >= 4) {
    // A complete style is selected: its look, and the view of its level.
    if (maincharacter) maincharacter->ChangeLevel(i + 1);
    textFunc::targetSwimLevel = static_cast<float>(i);
  } else if (s <= 0) {
    if (i >= 1 && State(i - 1) >= 1 && AdsPanel) {
      AdsPanel->SetActive(true);
      if (auto* offer = AdsPanel->GetComponent<AdsLearnNewSwim>()) offer->LoadInfo(i);
    }
  } else {
    const int price = engine::RoundToInt(storeValue[i][s - 1][1]);
    if (textFunc::myPoint < price) return;
    textFunc::myPoint -= price;
    SwimPurchased(i);
  }
}

void swimStore::SwimPurchased(int i) {
  if (i < 0 || i >= kStyles) return;
  // A short list set by a script gets the missing styles as hidden ones first.
  if (storeStatue.size() < static_cast<size_t>(kStyles)) storeStatue.resize(kStyles, 0);
  const size_t k = static_cast<size_t>(i);
  // Complete is the last state; a raise beyond it would leave a state no row knows.
  if (storeStatue[k] < 4) storeStatue[k] += 1;
  if (i <= 8 && storeStatue[k] == 4 && storeStatue[k + 1] == 0) storeStatue[k + 1] = 1;
  if (maincharacter) maincharacter->ChangeLevel(i + 1);
  textFunc::targetSwimLevel = static_cast<float>(i + 1);
  MultiplierCalc();
  Buyable();
}

void swimStore::OpenStore() {
  Show(storeBox, true);
  Show(navigator, false);
  Show(buttonOption, false);
  Buyable();
}

void swimStore::CloseStore() {
  Show(navigator, true);
  Show(storeBox, false);
  Show(buttonOption, true);
}

void swimStore::OnFirstFrame() {
  CloseStore();
  ShowLoadedStates();
}

void swimStore::ShowLoadedStates() {
  MultiplierCalc();
  Buyable();
  Max = 0;
  for (int i = 0; i < kStyles; ++i)
    if (State(i) >= 2) Max = i;
  if (maincharacter) maincharacter->ChangeLevel(Max + 1);
}

void swimStore::OnFrame() {
  count += 1;
  if (count < 30) return;
  Buyable();
  if (buyableIcon && buyableIcon->activeSelf() != buyable) buyableIcon->SetActive(buyable);
  count = 0;
}

namespace {
// Style states 0 (hidden) to 4 (complete); the first style is revealed from the start, and a
// damaged list must not hide it (with every row hidden nothing can be bought, and the tutorial
// waits for a purchase for ever).
engine::Bounds StyleStateRange(size_t index) { return {index == 0 ? 1.0 : 0.0, 4}; }
}  // namespace

const engine::Description swimStore::description{kTypeName, {
    engine::ClassField("storeStatue", &storeStatue).Saved("swimStoreStatue").EntryRange(StyleStateRange),
    engine::ClassField("multipleier", &multipleier),
    engine::ClassField("buyable", &buyable),
    engine::Field("storeTitleText", &swimStore::storeTitleText),
    engine::Field("storeSubitleText", &swimStore::storeSubitleText),
    engine::Field("storeButtonText", &swimStore::storeButtonText),
    engine::Field("storeButton", &swimStore::storeButton),
    engine::Field("icon", &swimStore::icon),
    engine::AssetField("img", &swimStore::img, engine::AssetKind::Sprite),
    engine::Field("multipleuer", &swimStore::multipleuer),
    engine::Field("buyableIcon", &swimStore::buyableIcon),
    engine::Field("AdsPanel", &swimStore::AdsPanel),
    engine::Field("storeBox", &swimStore::storeBox),
    engine::Field("navigator", &swimStore::navigator),
    engine::Field("buttonOption", &swimStore::buttonOption),
    engine::Field("maincharacter", &swimStore::maincharacter),
    engine::Bind("OpenStore", &swimStore::OpenStore),
    engine::Bind("CloseStore", &swimStore::CloseStore),
    engine::Bind("BuyButtonClicked", &swimStore::BuyButtonClicked),
    engine::Bind("SwimPurchased", &swimStore::SwimPurchased),
    engine::Bind("Buyable", &swimStore::Buyable),
    engine::Bind("MultiplierCalc", &swimStore::MultiplierCalc),
}};

}  // namespace game
