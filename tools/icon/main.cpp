// Renders the game's menu icon from its own sprites, at every size the desktop asks for:
//   eggrace_icon SPRITES_DIR OUT_DIR NAME SIZE...
// writes OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png: the egg and the swimming cell on the field's
// fluid, in a rounded square.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// An SVG rasterised to the given width (the height keeps its proportions).
SDL_Surface* Render(const std::string& file, int width) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, 0);
  SDL_RWclose(rw);
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return rgba;
}

bool Blit(SDL_Surface* from, SDL_Surface* to, int x, int y) {
  SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND);
  SDL_Rect at{x, y, from->w, from->h};
  return SDL_BlitSurface(from, nullptr, to, &at) == 0;
}

// Alpha outside a square with rounded corners of radius r, smoothed over one pixel.
void RoundCorners(SDL_Surface* s, double r) {
  SDL_LockSurface(s);
  const double n = s->w;
  for (int y = 0; y < s->h; ++y) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double cx = std::clamp(px, r, n - r), cy = std::clamp(py, r, n - r);
      const double d = std::hypot(px - cx, py - cy) - r;  // > 0 outside the corner's arc
      const double cover = std::clamp(0.5 - d, 0.0, 1.0);
      row[x * 4 + 3] = static_cast<Uint8>(std::lround(row[x * 4 + 3] * cover));
    }
  }
  SDL_UnlockSurface(s);
}

bool Icon(const std::string& sprites, const std::string& out, int size) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  // The field's fluid, its middle square.
  SDL_Surface* bg = Render(sprites + "/bg_fluid.svg", size);
  SDL_Surface* egg = Render(sprites + "/egg.svg", static_cast<int>(std::lround(size * 0.74)));
  SDL_Surface* cell = Render(sprites + "/hero_swim_0.svg", static_cast<int>(std::lround(size * 0.62)));
  bool ok = icon && bg && egg && cell;
  if (ok) {
    SDL_Rect middle{0, (bg->h - size) / 2, size, size};
    SDL_SetSurfaceBlendMode(bg, SDL_BLENDMODE_NONE);
    ok = SDL_BlitSurface(bg, &middle, icon, nullptr) == 0;
    // The egg up right (its halo may run off the edge), the cell swimming at it from the left.
    ok = ok && Blit(egg, icon, size - egg->w * 17 / 20, -egg->h / 14);
    ok = ok && Blit(cell, icon, -cell->w / 10, size - cell->h - size / 8);
    RoundCorners(icon, size * 0.18);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path(), ec);
    ok = ok && IMG_SavePNG(icon, out.c_str()) == 0;
  }
  for (SDL_Surface* s : {icon, bg, egg, cell})
    if (s) SDL_FreeSurface(s);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: eggrace_icon SPRITES_DIR OUT_DIR NAME SIZE...\n");
    return 2;
  }
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    const std::string n = std::to_string(size);
    const std::string out = std::string(argv[2]) + "/" + n + "x" + n + "/apps/" + argv[3] + ".png";
    if (size < 16 || size > 1024 || !Icon(argv[1], out, size)) {
      std::fprintf(stderr, "eggrace_icon: cannot render %s (%s)\n", out.c_str(), SDL_GetError());
      return 1;
    }
  }
  return 0;
}
