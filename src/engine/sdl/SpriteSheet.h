#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mj {

// The pictures behind sprite ids, loaded from a manifest of "<id> <file> <width> <height>" lines
// (sizes in world units) written by the art generator. A picture is decoded the first time it is
// asked for, so start-up reads only the manifest. Besides each texture it can hand out the
// picture turned a quarter and, for renderers without a GPU, copies pre-scaled to the size they
// are drawn at, so that drawing is a plain copy.
class SpriteSheet {
 public:
  struct Sprite {
    SDL_Texture* texture = nullptr;  // the sprite's own picture
    float width = 1.0f;              // world units
    float height = 1.0f;
    // Where the sprite lies in the shared atlas (when it is in one): drawing many sprites from
    // one texture lets a GPU renderer take them in one batch.
    SDL_Texture* atlas = nullptr;
    SDL_FPoint uv0{0.0f, 0.0f};
    SDL_FPoint uv1{1.0f, 1.0f};
  };

  explicit SpriteSheet(SDL_Renderer* renderer) : renderer_(renderer) {}
  SpriteSheet(const SpriteSheet&) = delete;
  SpriteSheet& operator=(const SpriteSheet&) = delete;
  ~SpriteSheet();

  // Takes in every sprite of the manifest; the count taken, or -1 when the manifest cannot be
  // read. A line that is malformed or names a missing file is skipped; a file that does not
  // decode is reported when its sprite is first asked for, and the sprite is then not found.
  int LoadManifest(const std::filesystem::path& manifest);
  // Packs every sprite into one texture; false (sprites drawn from their own) when they do not
  // fit the renderer's largest texture.
  bool BuildAtlas();
  // Adds one picture (the surface is copied); replaces an earlier one of the same id.
  bool Add(std::string id, SDL_Surface* surface, float width, float height);

  const Sprite* Find(std::string_view id);
  // The texture of sprite id turned a quarter counter-clockwise (width and height swapped).
  SDL_Texture* QuarterTurned(std::string_view id);
  // The texture (turned a quarter when quarter is set) scaled to w x h pixels and tinted with
  // top (8-bit RGBA) at its top row, blending to bottom at its bottom row, in the display's pixel
  // layout: for the software renderer, which then blends it with a plain copy.
  SDL_Texture* Scaled(std::string_view id, bool quarter, int w, int h, SDL_Color top,
                      SDL_Color bottom);
  SDL_Texture* Scaled(std::string_view id, bool quarter, int w, int h, SDL_Color tint) {
    return Scaled(id, quarter, w, h, tint, tint);
  }
  // Forgets the scaled copies (after the window changed size).
  void DropScaled();
  std::size_t size() const { return sprites_.size(); }

 private:
  struct Entry {
    Sprite sprite;
    SDL_Surface* surface = nullptr;  // RGBA32, kept for turning and scaling
    SDL_Texture* quarter = nullptr;
    SDL_Surface* quarterSurface = nullptr;
    std::filesystem::path file;  // decoded on first use
    bool failed = false;
  };
  struct ScaledKey {
    const Entry* entry;
    bool quarter;
    int w;
    int h;
    std::uint32_t tint;
    std::uint32_t bottom;
    bool operator==(const ScaledKey&) const = default;
  };
  struct ScaledHash {
    std::size_t operator()(const ScaledKey& k) const;
  };

  static constexpr std::size_t kMaxScaled = 2048;

  // The entry with its picture decoded; nullptr when unknown or the picture does not decode.
  Entry* FindEntry(std::string_view id);
  bool Decode(Entry& e);
  // Keeps surface's pixels (copied, as RGBA32) and a texture of them in e.
  bool TakePicture(Entry& e, SDL_Surface* surface);
  static void Free(Entry& e);
  void Put(std::string id, std::unique_ptr<Entry> e);
  SDL_Surface* QuarterSurface(Entry& e);

  SDL_Renderer* renderer_;
  SDL_Texture* atlas_ = nullptr;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> sprites_;
  std::unordered_map<ScaledKey, SDL_Texture*, ScaledHash> scaled_;
};

}  // namespace mj
