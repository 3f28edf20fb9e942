#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

// Everything a backend needs to draw one frame, in canvas units (kCanvasWidth x kCanvasHeight,
// see Math.h). The backend scales it to the window with letterboxing. Items are drawn in
// order: backdrop UI, world sprites (sorted by sorting order), then UI.

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

struct DrawItem {
  enum class Kind : uint8_t { Sprite, Rect, Text };
  Kind kind = Kind::Sprite;
  // Sprite: asset name under assets/sprites without ".svg". Rect: unused. Text: unused.
  std::string sprite;
  // Centre of a sprite, or the top-left of a Rect/Text box, in canvas units.
  float x = 0, y = 0;
  // Size in canvas units. A negative sprite width/height mirrors it.
  float w = 0, h = 0;
  float rotation = 0;  // degrees, counter-clockwise on screen
  Color color{};
  // Clip rectangle (canvas units); w <= 0 means none.
  Rect clip{};
  // Text only.
  std::string text;
  std::string font;  // font asset: "zh_ch", "ja", "ko", "zh", "ar"
  bool bold = false;
  float fontSize = 40;  // canvas units
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  bool wrap = true;
  float minFontSize = 0;  // > 0: shrink down to this size until the text fits its box
  int maxLines = 0;       // not wrapped: lines it may still take at full size before shrinking
  // Text: the UI reads right to left, so a text without letters of its own ("?????", a
  // number) starts at the right like the texts around it.
  bool uiRtl = false;
  // Text: halign is where the text sits whatever its direction (a row laid out mirrored);
  // otherwise left means the text's start (the right for a right-to-left text).
  bool fixedAlign = false;
  uint64_t owner = 0;     // id of the object that drew it (text cache key)
};

struct DrawList {
  Color clearColor{0, 0, 0, 1};
  std::vector<DrawItem> items;
  size_t worldBegin = 0, worldEnd = 0;  // items[worldBegin, worldEnd) are world sprites
  // The part of the canvas plane the output shows (Backend::CanvasArea); kept by Clear.
  Rect area{0, 0, kCanvasWidth, kCanvasHeight};
  void Clear() {
    items.clear();
    worldBegin = worldEnd = 0;
  }
};

}  // namespace engine
