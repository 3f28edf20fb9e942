#include "platform/ui/ScenePass.h"

#include "platform/engine/Engine.h"
#include "platform/core/Utf8.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiWalk.h"

namespace engine {

namespace {
void EmitUi(SceneObject& canvasObj, bool uiRtl, DrawList& out) {
  WalkUi(canvasObj, [&](SceneObject& o, const Rect& abs, const Rect& clip) {
    // An open modal panel dims everything drawn before it.
    if (auto* panel = o.GetComponent<Panel>(); panel && panel->DrawsDim()) {
      DrawItem d;
      d.kind = DrawItem::Kind::Rect;
      d.color = panel->dimColor;
      d.x = out.area.x, d.y = out.area.y, d.w = out.area.w, d.h = out.area.h;
      out.items.push_back(std::move(d));
    }
    auto* btn = o.GetComponent<Button>();
    Color tint{};
    if (btn && btn->enabled()) {
      if (!btn->interactable)
        tint = btn->disabledTint;
      else if (btn->pressed)
        tint = btn->pressedTint;
    }
    if (auto* img = o.GetComponent<Image>(); img && img->enabled()) {
      Color c = img->color * tint;
      if (c.a > 0) {
        DrawItem d;
        d.clip = clip;
        d.color = c;
        if (img->sprite.empty()) {
          d.kind = DrawItem::Kind::Rect;
          d.x = abs.x, d.y = abs.y, d.w = abs.w, d.h = abs.h;
        } else {
          d.kind = DrawItem::Kind::Sprite;
          d.sprite = img->sprite;
          d.x = abs.x + abs.w / 2, d.y = abs.y + abs.h / 2, d.w = abs.w, d.h = abs.h;
          d.rotation = o.localRotation;
        }
        out.items.push_back(std::move(d));
      }
    }
    if (auto* sl = o.GetComponent<Slider>(); sl && sl->enabled()) {
      DrawItem bg;
      bg.clip = clip;
      bg.color = sl->backgroundColor;
      bg.kind = sl->backgroundSprite.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Sprite;
      bg.sprite = sl->backgroundSprite;
      if (bg.kind == DrawItem::Kind::Rect)
        bg.x = abs.x, bg.y = abs.y;
      else
        bg.x = abs.x + abs.w / 2, bg.y = abs.y + abs.h / 2;
      bg.w = abs.w, bg.h = abs.h;
      if (bg.color.a > 0) out.items.push_back(bg);
      float f = sl->Fraction();
      if (f > 0) {
        const float fullW = abs.w - 2 * sl->padding;
        Rect in{abs.x + sl->padding, abs.y + sl->padding, fullW * f, abs.h - 2 * sl->padding};
        if (sl->fromRight) in.x += fullW - in.w;
        DrawItem fill;
        fill.color = sl->fillColor;
        fill.kind = sl->fillSprite.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Sprite;
        fill.sprite = sl->fillSprite;
        if (fill.kind == DrawItem::Kind::Rect) {
          fill.x = in.x, fill.y = in.y, fill.w = in.w, fill.h = in.h;
          fill.clip = clip;
        } else {
          // A sprite fill keeps its shape and is revealed from its start by the clip.
          fill.x = abs.x + sl->padding + fullW / 2, fill.y = in.y + in.h / 2, fill.w = fullW, fill.h = in.h;
          fill.clip = IntersectClip(clip, in);
        }
        out.items.push_back(std::move(fill));
      }
    }
    if (auto* t = o.GetComponent<TextLabel>(); t && t->enabled() && !t->text.empty() && t->color.a > 0) {
      DrawItem d;
      d.kind = DrawItem::Kind::Text;
      d.clip = clip;
      d.x = abs.x, d.y = abs.y, d.w = abs.w, d.h = abs.h;
      d.color = t->color;
      d.text = ValidUtf8(t->text);  // the backend draws well-formed text only
      d.font = t->font;
      d.bold = t->bold;
      d.fontSize = t->fontSize;
      d.halign = t->halign;
      d.valign = t->valign;
      d.wrap = t->wrap;
      d.minFontSize = t->minFontSize;
      d.maxLines = t->maxLines;
      d.uiRtl = uiRtl;
      d.fixedAlign = t->fixedAlign;
      d.owner = o.id();
      out.items.push_back(std::move(d));
    }
  });
}
}  // namespace

void BuildDrawList(const Engine& engine, DrawList& out) {
  const Scene& scene = engine.scene();
  const std::string& noticeText = engine.noticeText();
  out.Clear();
  Camera* cam = MainCamera(scene);
  out.clearColor = cam ? cam->background : Color{0, 0, 0, 1};
  const auto& locale = engine.locale.SelectedLocale();
  const bool uiRtl = locale && locale->rightToLeft();
  auto canvases = SortedCanvases(scene);
  for (auto& [canvas, obj] : canvases)
    if (canvas->behindWorld && IsRootCanvas(*obj) && obj->ActiveInHierarchy()) EmitUi(*obj, uiRtl, out);

  out.worldBegin = out.items.size();
  if (cam) DrawWorld(scene, *cam, out);
  out.worldEnd = out.items.size();
  for (auto& [canvas, obj] : canvases)
    if (!canvas->behindWorld && IsRootCanvas(*obj) && obj->ActiveInHierarchy()) EmitUi(*obj, uiRtl, out);

  // The notice: a band across the top, over everything else.
  if (!noticeText.empty()) {
    DrawItem band;
    band.kind = DrawItem::Kind::Rect;
    band.x = out.area.x, band.y = out.area.y, band.w = out.area.w, band.h = 72;
    band.color = {0.55f, 0.08f, 0.08f, 0.85f};
    out.items.push_back(band);
    DrawItem text;
    text.kind = DrawItem::Kind::Text;
    text.x = 24, text.y = out.area.y, text.w = kCanvasWidth - 48, text.h = 72;
    text.color = {1, 1, 1, 1};
    text.text = ValidUtf8(noticeText);
    text.fontSize = 34;
    text.minFontSize = 24;
    text.halign = HAlign::Center;
    text.valign = VAlign::Middle;
    text.wrap = false;
    out.items.push_back(std::move(text));
  }
}

}  // namespace engine
