#include "platform/ui/UiComponents.h"

#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RtlMirror.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace engine {

void TextLabel::VisitFields(FieldVisitor& v) {
  v.Field("text", text);
  v.Field("color", color);
  v.Field("font", font);
  v.Field("bold", bold);
  v.Field("fontSize", fontSize);
  int h = static_cast<int>(halign), va = static_cast<int>(valign);
  v.Enum("halign", h, {"left", "center", "right"});
  v.Enum("valign", va, {"top", "middle", "bottom"});
  halign = static_cast<HAlign>(h);
  valign = static_cast<VAlign>(va);
  v.Field("wrap", wrap);
  v.Field("minFontSize", minFontSize);
  v.Field("maxLines", maxLines);
}

void Image::VisitFields(FieldVisitor& v) {
  v.Field("sprite", sprite);
  v.Field("color", color);
  v.Field("preserveAspect", preserveAspect);
  v.Field("blocksRaycasts", blocksRaycasts);
}

void Button::VisitFields(FieldVisitor& v) {
  v.Field("interactable", interactable);
  v.Field("disabledTint", disabledTint);
  v.Field("pressedTint", pressedTint);
  v.Field("onClick", onClick);
  v.Field("clickSound", clickSound);
  v.Field("deniedSound", deniedSound);
}

void Slider::VisitFields(FieldVisitor& v) {
  v.Field("value", value);
  v.Field("minValue", minValue);
  v.Field("maxValue", maxValue);
  v.Field("backgroundColor", backgroundColor);
  v.Field("fillColor", fillColor);
  v.Field("backgroundSprite", backgroundSprite);
  v.Field("fillSprite", fillSprite);
  v.Field("padding", padding);
  v.Field("fromRight", fromRight);
}

void ScrollView::VisitFields(FieldVisitor& v) {
  v.Ref("content", content);
  v.Field("offset", offset);
}

void Canvas::VisitFields(FieldVisitor& v) {
  v.Field("sortingOrder", sortingOrder);
  v.Field("behindWorld", behindWorld);
}

void RegisterUiComponents() {
  ComponentTypes::Register<Canvas>();
  ComponentTypes::Register<Image>();
  ComponentTypes::Register<TextLabel>();
  ComponentTypes::Register<Button>();
  ComponentTypes::Register<Slider>();
  ComponentTypes::Register<ScrollView>();
  ComponentTypes::Register<Panel>();
  ComponentTypes::Register<VerticalLayout>();
  ComponentTypes::Register<GridLayout>();
  ComponentTypes::Register<LocalizedText>();
  ComponentTypes::Register<RtlMirror>();
}

}  // namespace engine
