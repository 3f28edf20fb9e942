/*
 * Makes SDL textures suited to the renderer in use and finds which parts of a surface are worth
 * drawing. One check for the software renderer decides both the access mode and the way a texture
 * is created, so the two agree. The tile search does not depend on the renderer: one pass marks
 * tiles near visible pixels, a second joins them into rectangles.
 */
#include "platform/backend/sdl/SoftTexture.h"

#include <algorithm>

namespace engine {

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
  // A null renderer or a failed query counts as not software.
  SDL_RendererInfo info;
  return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SDL_TextureAccess SpriteTextureAccess(SDL_Renderer* renderer) {
  return IsSoftwareRenderer(renderer) ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

std::vector<PixelRect> ShownTiles(const SDL_Surface* s) {
  constexpr int kTile = 32, kMargin = 2;
  std::vector<PixelRect> out;
  // An empty list does not mean that nothing shows: unsuitable surfaces and mostly covered ones
  // give it too.
  if (!s || !s->pixels || s->format->BytesPerPixel != 4 || !s->format->Amask) return out;
  const Uint32 amask = s->format->Amask;
  // Rounded up: a width of 70 makes three columns, the last 6 pixels wide.
  const int cols = (s->w + kTile - 1) / kTile, rows = (s->h + kTile - 1) / kTile;
  // Which pixel rows and columns hold anything visible, tile by tile.
  std::vector<char> visible(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if (!(row[x] & amask)) continue;
      // A pixel at x = 31 marks columns 0 and 1, as (31 + 2) / 32 is 1; one at x = 29 marks column
      // 0 alone.
      for (int ty = std::max(0, (y - kMargin) / kTile); ty <= std::min(rows - 1, (y + kMargin) / kTile); ++ty)
        for (int tx = std::max(0, (x - kMargin) / kTile); tx <= std::min(cols - 1, (x + kMargin) / kTile); ++tx)
          visible[static_cast<size_t>(ty * cols + tx)] = 1;
    }
  }
  long shownArea = 0;
  for (int ty = 0; ty < rows; ++ty) {
    const int y0 = ty * kTile, y1 = std::min(s->h, y0 + kTile);
    for (int tx = 0; tx < cols;) {
      if (!visible[static_cast<size_t>(ty * cols + tx)]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < cols && visible[static_cast<size_t>(ty * cols + end)]) ++end;
      const int x0 = tx * kTile, x1 = std::min(s->w, end * kTile);
      shownArea += static_cast<long>(x1 - x0) * (y1 - y0);
      // The same run on the row above grows down instead of starting a rectangle.
      auto above = std::find_if(out.begin(), out.end(),
                                [&](const PixelRect& r) { return r.x == x0 && r.w == x1 - x0 && r.y + r.h == y0; });
      // Rows run from top to bottom, so a rectangle that can still grow ends exactly at y0.
      if (above != out.end())
        above->h += y1 - y0;
      else
        out.push_back({x0, y0, x1 - x0, y1 - y0});
      tx = end;
    }
  }
  // More than four fifths: of 100 full tiles, 81 clear the list and 80 keep it.
  if (shownArea * 5 > static_cast<long>(s->w) * s->h * 4) out.clear();
  return out;
}

SDL_Texture* CreateSpriteTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  if (!surface || !IsSoftwareRenderer(renderer)) return SDL_CreateTextureFromSurface(renderer, surface);
  // Either the caller's own surface or a converted copy, which is freed below once the texture has
  // its pixels.
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
  if (tex && SDL_LockSurface(argb) == 0) {
    SDL_UpdateTexture(tex, nullptr, argb->pixels, argb->pitch);
    SDL_UnlockSurface(argb);
  }
  if (argb != surface) SDL_FreeSurface(argb);
  return tex;
}

}  // namespace engine
