#pragma once

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Sprite;

// Puts a sprite whose pixels are still in its file straight into a new texture
// of the renderer, a band of rows at a time, so that a picture is never held
// twice (decoded and as a texture) and a full-screen background costs one
// copy. The texture is the one SDL_CreateTextureFromSurface would make of the
// decoded picture: same pixel format, same pixels. opaque tells whether every
// pixel is fully opaque. access is the texture's SDL_TextureAccess.
//
// False, leaving texture and opaque alone, when the sprite's pixels are in
// memory or it has no file: those go through UploadSurface. True otherwise,
// with texture null when the texture could not be made or the file not
// decoded (logged; the sprite then counts as having no pixels).
bool UploadSpriteFromFile(SDL_Renderer* target, Sprite& sprite, SDL_Texture*& texture, bool& opaque,
                          int access);

// Decodes a sprite whose pixels are still in its file straight into an RGBA32
// surface of its very size, a band of rows at a time, keeping nothing. False
// when it cannot (pixels in memory, another size or format) or the file does
// not decode (logged; the sprite then counts as having no pixels).
bool DecodeSpriteInto(Sprite& sprite, SDL_Surface* target);

// A new texture holding the pixels of an RGBA32 surface, in the format and
// with the pixels SDL_CreateTextureFromSurface would give it; null (SDL's
// error set) when it cannot be made.
SDL_Texture* UploadSurface(SDL_Renderer* target, SDL_Surface* surface, int access);

// The pixels of a streaming texture of a software renderer, where the renderer
// keeps them, as a surface that does not own them (the caller frees it; it is
// valid while the texture lives). Null for any other texture or renderer.
SDL_Surface* TexturePixels(SDL_Renderer* target, SDL_Texture* texture);

}  // namespace engine
