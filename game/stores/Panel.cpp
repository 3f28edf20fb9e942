#include "game/stores/Panel.h"

#include "game/stores/Dictionary.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animator.h"
#include "platform/ui/Image.h"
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

void Panel::OnFirstFrame() {
  if (dicObj) myDic = dicObj->GetComponent<Dictionary>();
  SetSpeed(0);
}

void Panel::SetAnim(int i) {
  Dictionary* d = Dic();
  if (title) title->text = "[ " + (d ? d->GetDicName(i) : std::string()) + " ]";
  if (obj && d) obj->text = d->GetDicInfo(i);
  if (objImg && d) objImg->sprite = d->Thumbnail(i);
  SetSpeed(1);
  idx = i;
  if (auto* e = engine::Engine::Current()) e->PlayOneShot("unlock", 0.8f);
}

void Panel::StopAnim() { SetSpeed(0); }

void Panel::PanelClicked() {
  Dictionary* d = Dic();
  if (!d) return;
  d->OpenStore();
  d->BuyButtonClicked(idx);
}

void Panel::VisitFields(engine::FieldVisitor& v) {
  v.Ref("title", title);
  v.Ref("obj", obj);
  v.Ref("objImg", objImg);
  v.Ref("dicObj", dicObj);
}

const engine::HandlerTable* Panel::Handlers() const {
  static const engine::HandlerTable table{
      engine::Bind("SetAnim", &Panel::SetAnim),
      engine::Bind("StopAnim", &Panel::StopAnim),
      engine::Bind("PanelClicked", &Panel::PanelClicked),
  };
  return &table;
}

}  // namespace game
