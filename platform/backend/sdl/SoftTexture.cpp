#include "platform/backend/sdl/SoftTexture.h"

namespace engine {

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SDL_TextureAccess SpriteTextureAccess(SDL_Renderer* renderer) {
  return IsSoftwareRenderer(renderer) ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

SDL_Texture* CreateSpriteTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  if (!surface || !IsSoftwareRenderer(renderer)) return SDL_CreateTextureFromSurface(renderer, surface);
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
