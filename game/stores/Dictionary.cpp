#include "game/stores/Dictionary.h"

#include "game/stage/textFunc.h"
#include "game/stores/DicImage.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/NumberText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {
const char* const kLocked = "?????";

template <class T>
T* At(const std::vector<T*>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : nullptr;
}
void SetText(engine::TextLabel* l, const std::string& s) {
  if (l) l->text = s;
}
void Show(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}
bool Valid(int i) { return i >= 0 && i < Dictionary::kEntries && i < static_cast<int>(Dictionary::dicStatue.size()); }
std::string Localized(const std::string& key) { return engine::Locale().GetLocalizedString(key); }
}  // namespace

std::string Dictionary::GetDicName(int idx) const { return Localized("dicName_" + engine::IntText(idx)); }
std::string Dictionary::GetDicInfo(int idx) const { return Localized("dicInfo_" + engine::IntText(idx)); }
std::string Dictionary::GetDicFullInfo(int idx) const { return Localized("dicFullInfo_" + engine::IntText(idx)); }

std::string Dictionary::Thumbnail(int i) const {
  const int k = i + 1;
  return k >= 0 && k < static_cast<int>(buttonImages.size()) ? buttonImages[k] : std::string();
}

void Dictionary::OnFirstFrame() {
  if (auto* b0 = At(dicButton, 0))
    if (auto* img = b0->GetComponent<engine::Image>()) defaultColor = img->color;
  UpdateText();
  Buyable();
  Show(page, false);
  pageOpned = false;
  // Start with the window closed and time running.
  CloseStore();
}

void Dictionary::OnFrame() {
  Buyable();
}

void Dictionary::UpdateText() {
  for (int k = 0; k < kEntries; ++k) {
    const int state = Valid(k) ? dicStatue[k] : 0;
    engine::SceneObject* btn = At(dicButton, k);
    engine::Image* btnImg = btn ? btn->GetComponent<engine::Image>() : nullptr;
    engine::Button* btnBtn = btn ? btn->GetComponent<engine::Button>() : nullptr;
    engine::SceneObject* thumb = At(dicImages, k);
    engine::Image* thumbImg = thumb ? thumb->GetComponent<engine::Image>() : nullptr;
    engine::TextLabel* title = At(dicTitleText, k);
    engine::TextLabel* label = At(dicButtonText, k);
    if (auto* sub = At(dicSubitleText, k)) sub->text = GetDicInfo(k);
    if (state == 1) {
      if (title) title->text = GetDicName(k);
      if (label) label->text = Localized("DicNew");
      if (btnImg) btnImg->color = textFunc::highlightYellow;  // new: lit like the tutorial's buttons
      if (btnBtn) btnBtn->interactable = true;
      // The real thumbnail waits until the entry has been read.
    } else if (state == 2) {
      if (title) title->text = GetDicName(k);
      if (label) label->text = Localized("GetDicButtonText");
      if (btnImg) btnImg->color = defaultColor;
      if (btnBtn) btnBtn->interactable = true;
      if (thumbImg) thumbImg->sprite = Thumbnail(k);
    } else {
      SetText(title, kLocked);
      SetText(label, kLocked);
      if (btnImg) btnImg->color = defaultColor;
      if (btnBtn) btnBtn->interactable = false;
      if (thumbImg) thumbImg->sprite = Thumbnail(-1);
    }
  }
}

void Dictionary::Buyable() {
  buyable = false;
  for (int s : dicStatue)
    if (s == 1) buyable = true;
  if (buyableIcon && buyableIcon->activeSelf() != buyable) buyableIcon->SetActive(buyable);
}

void Dictionary::OpenStore() {
  // Opened from the unlock card over another window (the store hides the same controls), the
  // controls come back at the close as they were, not over that window.
  if (!DicOpen)
    controlsShown_ = {!navigator || navigator->activeSelf(), !buttonOption || buttonOption->activeSelf(),
                      !button || button->activeSelf()};
  DicOpen = true;
  engine::Time().timeScale = 0;
  Show(storeBox, true);
  Show(navigator, false);
  Show(buttonOption, false);
  Show(button, false);
  UpdateText();
  Buyable();
}

void Dictionary::CloseStore() {
  if (pageOpned) {
    // Back from a page: the list stays open and time stays frozen.
    Show(page, false);
    pageOpned = false;
    return;
  }
  Show(navigator, controlsShown_[0]);
  Show(storeBox, false);
  Show(buttonOption, controlsShown_[1]);
  Show(button, controlsShown_[2]);
  DicOpen = false;
  engine::Time().timeScale = 1;
}

void Dictionary::BuyButtonClicked(int i) {
  if (!Valid(i) || dicStatue[i] == 0) return;
  dicStatue[i] = 2;
  UpdateText();
  OpenPage(i);
  if (myDicImg) myDicImg->UpdateImg(i);
}

void Dictionary::OpenPage(int i) {
  engine::Time().timeScale = 0;
  pageOpned = true;
  SetText(pageTitle, GetDicName(i));
  SetText(pageContents, GetDicFullInfo(i));
  // A new page starts at its top, wherever the last one was scrolled to.
  if (page)
    if (auto* scroll = page->GetComponentInChildren<engine::ScrollView>(true)) scroll->offset = 0;
  Show(page, true);
}

const engine::Description Dictionary::description{kTypeName, {
    engine::ClassField("dicStatue", &dicStatue).Saved("dicStatue").KeptByNewGame(),
    engine::ClassField("buyable", &buyable),
    engine::Field("buyableIcon", &Dictionary::buyableIcon),
    engine::Field("dicTitleText", &Dictionary::dicTitleText),
    engine::Field("dicSubitleText", &Dictionary::dicSubitleText),
    engine::Field("dicButtonText", &Dictionary::dicButtonText),
    engine::Field("dicButton", &Dictionary::dicButton),
    engine::Field("dicImages", &Dictionary::dicImages),
    engine::AssetField("buttonImages", &Dictionary::buttonImages, engine::AssetKind::Sprite),
    engine::Field("storeBox", &Dictionary::storeBox),
    engine::Field("navigator", &Dictionary::navigator),
    engine::Field("buttonOption", &Dictionary::buttonOption),
    engine::Field("button", &Dictionary::button),
    engine::Field("myDicImg", &Dictionary::myDicImg),
    engine::Field("page", &Dictionary::page),
    engine::Field("pageTitle", &Dictionary::pageTitle),
    engine::Field("pageContents", &Dictionary::pageContents),
    engine::Inspected("DicOpen", &Dictionary::DicOpen),
    engine::Inspected("pageOpned", &Dictionary::pageOpned),
    engine::Bind("OpenStore", &Dictionary::OpenStore),
    engine::Bind("CloseStore", &Dictionary::CloseStore),
    engine::Bind("BuyButtonClicked", &Dictionary::BuyButtonClicked),
    engine::Bind("OpenPage", &Dictionary::OpenPage),
    engine::Bind("UpdateText", &Dictionary::UpdateText),
    engine::Bind("Buyable", &Dictionary::Buyable),
}};

}  // namespace game
