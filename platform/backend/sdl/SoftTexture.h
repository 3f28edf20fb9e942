#pragma once
#include <SDL.h>

namespace engine {

// Textures that SpriteBatch can blend straight into the software renderer's pixels: with SDL's
// software renderer, streaming ARGB8888 ones (their pixels stay readable in memory); with any
// other renderer, what SDL makes of the surface.
bool IsSoftwareRenderer(SDL_Renderer* renderer);
SDL_TextureAccess SpriteTextureAccess(SDL_Renderer* renderer);
SDL_Texture* CreateSpriteTexture(SDL_Renderer* renderer, SDL_Surface* surface);

}  // namespace engine
