#include "platform/ui/UiComponents.h"

#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Description.h"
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

const Description TextLabel::description{kTypeName, {
    Field("text", &TextLabel::text),
    Field("color", &TextLabel::color),
    Field("font", &TextLabel::font),
    Field("bold", &TextLabel::bold),
    Field("fontSize", &TextLabel::fontSize),
    Enum("halign", &TextLabel::halign, {"left", "center", "right"}),
    Enum("valign", &TextLabel::valign, {"top", "middle", "bottom"}),
    Field("wrap", &TextLabel::wrap),
    Field("minFontSize", &TextLabel::minFontSize),
    Field("maxLines", &TextLabel::maxLines),
}};

const Description Image::description{kTypeName, {
    AssetField("sprite", &Image::sprite, AssetKind::Sprite),
    Field("color", &Image::color),
    Field("preserveAspect", &Image::preserveAspect),
    Field("blocksRaycasts", &Image::blocksRaycasts),
}};

const Description Button::description{kTypeName, {
    Field("interactable", &Button::interactable),
    Field("disabledTint", &Button::disabledTint),
    Field("pressedTint", &Button::pressedTint),
    Field("onClick", &Button::onClick),
    AssetField("clickSound", &Button::clickSound, AssetKind::Sound),
    AssetField("deniedSound", &Button::deniedSound, AssetKind::Sound),
}};

const Description Slider::description{kTypeName, {
    Field("value", &Slider::value),
    Field("minValue", &Slider::minValue),
    Field("maxValue", &Slider::maxValue),
    Field("backgroundColor", &Slider::backgroundColor),
    Field("fillColor", &Slider::fillColor),
    AssetField("backgroundSprite", &Slider::backgroundSprite, AssetKind::Sprite),
    AssetField("fillSprite", &Slider::fillSprite, AssetKind::Sprite),
    Field("padding", &Slider::padding),
    Field("fromRight", &Slider::fromRight),
}};

const Description ScrollView::description{kTypeName, {
    Field("content", &ScrollView::content),
    Field("offset", &ScrollView::offset),
}};

const Description Canvas::description{kTypeName, {
    Field("sortingOrder", &Canvas::sortingOrder),
    Field("behindWorld", &Canvas::behindWorld),
}};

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
