#pragma once

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Sprite;

// Puts a sprite whose pixels are still in its file straight into a new texture
// of the renderer, a band of rows at a time, so that a picture is never held
// twice (decoded and as a texture) and a full-screen background costs one
// copy. The texture is the one SDL_CreateTextureFromSurface would make of the
// decoded picture: same pixel format, same pixels. opaque tells whether every
// pixel is fully opaque.
//
// False, leaving texture and opaque alone, when the sprite's pixels are in
// memory or it has no file: those go through SDL_CreateTextureFromSurface. True
// otherwise, with texture null when the texture could not be made or the file
// not decoded (logged; the sprite then counts as having no pixels).
bool UploadSpriteFromFile(SDL_Renderer* target, Sprite& sprite, SDL_Texture*& texture,
                          bool& opaque);

}  // namespace engine
