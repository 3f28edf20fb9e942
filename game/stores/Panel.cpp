#include "game/stores/Panel.h"

#include "game/stores/Dictionary.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/FrameClock.h"
#include "platform/render/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextLabel.h"

namespace game {

Dictionary* Panel::Dic() {
  // An unlock can come before this panel's first frame (the first periodic check).
  if (!myDic && dicObj) myDic = dicObj->GetComponent<Dictionary>();
  return myDic;
}

void Panel::SetSpeed(float s) {
  if (auto* a = object().GetComponent<engine::Animator>()) a->speed = s;
}

void Panel::SetShown(bool shown) {
  if (auto* p = object().GetComponent<engine::Panel>(); p && p->enabled() != shown) p->SetEnabled(shown);
}

void Panel::OnCreate() { SetShown(false); }

void Panel::OnFirstFrame() {
  if (dicObj) myDic = dicObj->GetComponent<Dictionary>();
  SetSpeed(0);
  SetShown(false);
}

void Panel::OnFrame() {
  // The card is part of the screen, not of the race: it slides on in real time while game
  // time stands still (the dictionary window, the pause), so it shows when its entry unlocks.
  auto* a = object().GetComponent<engine::Animator>();
  const engine::FrameClock& clock = engine::Time();
  if (a && a->speed > 0 && clock.deltaTime < clock.unscaledDeltaTime)
    a->Advance(clock.unscaledDeltaTime - clock.deltaTime);
}

void Panel::SetAnim(int i) {
  Dictionary* d = Dic();
  if (title) title->text = "[ " + (d ? d->GetDicName(i) : std::string()) + " ]";
  if (obj && d) obj->text = d->GetDicInfo(i);
  if (objImg && d) objImg->sprite = d->Thumbnail(i);
  SetSpeed(1);
  SetShown(true);
  idx = i;
  engine::PlayOneShot("unlock", 0.8f);
}

void Panel::StopAnim() {
  SetSpeed(0);
  SetShown(false);
}

void Panel::PanelClicked() {
  Dictionary* d = Dic();
  if (!d) return;
  d->OpenStore();
  d->BuyButtonClicked(idx);
  // Read: a card still out hurries through the rest of its slide, off the page it opened (it
  // would cover the page's title and close button for seconds).
  if (auto* a = object().GetComponent<engine::Animator>(); a && a->speed > 0) a->speed = kLeaveSpeed;
}

const engine::Description Panel::description{kTypeName, {
    engine::Field("title", &Panel::title),
    engine::Field("obj", &Panel::obj),
    engine::Field("objImg", &Panel::objImg),
    engine::Field("dicObj", &Panel::dicObj),
    engine::Bind("SetAnim", &Panel::SetAnim),
    engine::Bind("StopAnim", &Panel::StopAnim),
    engine::Bind("PanelClicked", &Panel::PanelClicked),
}};

}  // namespace game
