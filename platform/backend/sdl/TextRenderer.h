#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/backend/sdl/TextFonts.h"
#include "platform/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// Text for the SDL backend: fonts found with fontconfig (Noto Sans CJK JP/KR/SC/TC and Noto
// Sans Arabic, regular and bold), HarfBuzz shaping through SDL2_ttf, bidi runs from fribidi,
// per-run fallback to the first font that has a glyph, wrapping, alignment and shrink-to-fit
// in the label's box. Rendered labels are cached by owner and redone only when text, font,
// style, size or the box they wrap/shrink in change; colour is applied when drawing.
class TextRenderer {
 public:
  // Where a label's texture goes: whole pixels, its colour, its own clip (if any) and turn.
  struct Placement {
    SDL_Texture* texture = nullptr;
    SDL_Rect dst{};
    SDL_Color color{};
    bool clipped = false;
    SDL_Rect clip{};
    float rotation = 0;  // degrees, counter-clockwise, about `centre` (relative to dst)
    SDL_Point centre{};
  };

  explicit TextRenderer(SDL_Renderer* renderer);
  // Fonts found through `lookup` instead of fontconfig (tests simulate missing fonts).
  TextRenderer(SDL_Renderer* renderer, FontLookup lookup);
  ~TextRenderer();
  // Finds and opens the fonts. Logs one clear error per missing font naming the Debian
  // package; text still shows with whatever font was found. Returns false only if no font at
  // all could be opened. With `errors`, they are put there instead (see FontSet::Init).
  bool Init(std::vector<std::string>* errors = nullptr);
  // Init on a thread of its own (fontconfig's first use costs several ms at start): the
  // first call that needs the fonts waits for it and logs what it found missing.
  void InitInBackground();
  // Whether the fonts are ready (after waiting for a background Init).
  bool Ready();

  // Draws a Text item. `scale` is window pixels per canvas unit, (ox, oy) the window pixel
  // position of the canvas origin.
  void Draw(const DrawItem& item, float scale, float ox, float oy);
  // What Draw would draw, laid out (or found in the cache) but not drawn; false when nothing
  // shows. Counts as the label's use this frame.
  bool Place(const DrawItem& item, float scale, float ox, float oy, Placement& out);
  // Draws a placed label through the renderer, within the renderer's clip and its own.
  void Draw(const Placement& p);
  // Call once per frame after drawing: drops cache entries not used for a while.
  void EndFrame();

  // Renders one paragraph to a new RGBA surface (tests, measurement). Caller frees it.
  // wrapWidthPx <= 0: no wrapping.
  SDL_Surface* RenderToSurface(const std::string& text, const std::string& font, bool bold,
                               int pixelSize, uint32_t rgba, int wrapWidthPx, HAlign align);
  // Width in pixels of a single line, shaped (or unshaped, for tests comparing the two).
  int MeasureLine(const std::string& text, const std::string& font, bool bold, int pixelSize,
                  bool shaped = true);

  // How many times a label was rasterised so far (cache check).
  int64_t rasterCount() const;
  // Path of the font file used for a font asset and style, "" if none.
  std::string FontPath(const std::string& font, bool bold) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
