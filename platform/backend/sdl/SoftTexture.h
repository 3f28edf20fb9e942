#pragma once
#include <SDL.h>

#include <vector>

#include "platform/backend/sdl/SpriteCache.h"

namespace engine {

// Textures that SpriteBatch can blend straight into the software renderer's pixels: with SDL's
// software renderer, streaming ARGB8888 ones (their pixels stay readable in memory); with any
// other renderer, what SDL makes of the surface.
bool IsSoftwareRenderer(SDL_Renderer* renderer);
SDL_TextureAccess SpriteTextureAccess(SDL_Renderer* renderer);
SDL_Texture* CreateSpriteTexture(SDL_Renderer* renderer, SDL_Surface* surface);

// Of a locked 32-bit surface with alpha: the tiles that have a visible pixel within two pixels
// of them (so that filtering at their edges loses nothing), as few rectangles; empty when
// they cover most of it (drawing all of it costs no more).
std::vector<PixelRect> ShownTiles(const SDL_Surface* s);

}  // namespace engine
