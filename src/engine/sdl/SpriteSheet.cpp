/*
 * Turns a manifest of picture files into textures, keeping each picture's pixels in memory beside
 * its texture because the turned, scaled and atlas copies are all made from them. Loading the
 * manifest records only ids, sizes and paths; lookups by id go through FindEntry, which decodes a
 * picture on first use, while building the atlas decodes them all at once. The sheet owns every
 * texture it hands out, so a pointer may die when its picture is replaced, the scaled cache is
 * emptied or the sheet is destroyed.
 */
#include "engine/sdl/SpriteSheet.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/Debug.h"

namespace mj {

// Must run while the renderer still exists, since SDL frees a renderer's textures along with it
// and these would then be destroyed twice.
SpriteSheet::~SpriteSheet() {
  DropScaled();
  SDL_DestroyTexture(atlas_);
  for (auto& [id, e] : sprites_) {
    Free(*e);
  }
}

// Leaves sprite.atlas alone, because that texture is shared by many entries. The pointers are
// cleared so that a second call finds nothing to free.
void SpriteSheet::Free(Entry& e) {
  SDL_DestroyTexture(e.sprite.texture);
  SDL_DestroyTexture(e.quarter);
  SDL_FreeSurface(e.surface);
  SDL_FreeSurface(e.quarterSurface);
  e.sprite.texture = nullptr;
  e.quarter = nullptr;
  e.surface = nullptr;
  e.quarterSurface = nullptr;
}

// Folds in every field that equality compares; the final doubling leaves the lowest bit free for
// the quarter flag.
std::size_t SpriteSheet::ScaledHash::operator()(const ScaledKey& k) const {
  std::size_t h = std::hash<const void*>()(k.entry);
  h = h * 31 + static_cast<std::size_t>(k.w);
  h = h * 31 + static_cast<std::size_t>(k.h);
  h = h * 31 + k.tint;
  h = h * 31 + k.bottom;
  return h * 2 + (k.quarter ? 1 : 0);
}

// A repeated id replaces the earlier entry but is counted again, so the result can exceed size().
// Zero means the manifest was readable but gave no sprites, unlike -1.
int SpriteSheet::LoadManifest(const std::filesystem::path& manifest) {
  std::ifstream in(manifest);
  if (!in) {
    return -1;
  }
  const std::filesystem::path dir = manifest.parent_path();
  int loaded = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream fields(line);
    std::string id;
    std::string file;
    float w = 0.0f;
    float h = 0.0f;
    // Fields split at whitespace, so neither ids nor file names may contain spaces. A name with a
    // slash or ".." is refused, which keeps pictures directly in the manifest's own folder.
    if (!(fields >> id >> file >> w >> h) || w <= 0.0f || h <= 0.0f ||
        file.find("..") != std::string::npos || file.find('/') != std::string::npos) {
      Debug::Log("SpriteSheet: skipped a malformed line of " + manifest.string());
      continue;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dir / file, ec)) {
      Debug::Log("SpriteSheet: cannot load " + (dir / file).string());
      continue;
    }
    auto e = std::make_unique<Entry>();
    e->sprite.width = w;
    e->sprite.height = h;
    e->file = dir / file;
    Put(std::move(id), std::move(e));
    ++loaded;
  }
  return loaded;
}

// Scaled copies are keyed by the entry's address, so they must go before the old entry does: a
// later entry allocated at the same address could otherwise match a stale copy. Replacing also
// invalidates Sprite pointers that Find returned for this id.
void SpriteSheet::Put(std::string id, std::unique_ptr<Entry> e) {
  auto it = sprites_.find(id);
  if (it != sprites_.end()) {
    DropScaled();  // the new picture draws from its own texture, not the atlas
    Free(*it->second);
    it->second = std::move(e);
  } else {
    sprites_.emplace(std::move(id), std::move(e));
  }
}

// The caller keeps ownership of surface, which may be null; the converted copy passes to e. On
// failure e is left unchanged.
bool SpriteSheet::TakePicture(Entry& e, SDL_Surface* surface) {
  SDL_Surface* rgba =
      surface != nullptr ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_Texture* t = rgba != nullptr ? SDL_CreateTextureFromSurface(renderer_, rgba) : nullptr;
  if (t == nullptr) {
    SDL_FreeSurface(rgba);
    return false;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  e.sprite.texture = t;
  e.surface = rgba;
  return true;
}

// Tries the file once: failed stops a broken picture from being read and logged again on each
// lookup. Entries made by Add already have a surface, so their empty path is never opened.
bool SpriteSheet::Decode(Entry& e) {
  if (e.surface == nullptr && !e.failed) {
    SDL_Surface* loaded = IMG_Load(e.file.c_str());
    e.failed = !TakePicture(e, loaded);
    SDL_FreeSurface(loaded);
    if (e.failed) {
      Debug::Log("SpriteSheet: cannot load " + e.file.string());
    }
  }
  return !e.failed;
}

bool SpriteSheet::Add(std::string id, SDL_Surface* surface, float width, float height) {
  auto e = std::make_unique<Entry>();
  if (!TakePicture(*e, surface)) {
    return false;
  }
  e->sprite.width = width;
  e->sprite.height = height;
  Put(std::move(id), std::move(e));
  return true;
}

// On false, any earlier atlas and the coordinates into it stay in use, because nothing is replaced
// until the new texture exists.
bool SpriteSheet::BuildAtlas() {
  constexpr int kPad = 2;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // A reported maximum of 0 means the renderer states no limit, so the cap alone applies.
  const int maxW = info.max_texture_width > 0 ? std::min(info.max_texture_width, 2048) : 2048;
  const int maxH = info.max_texture_height > 0 ? std::min(info.max_texture_height, 4096) : 4096;
  // Shelves, tallest pictures first.
  // A GPU draws everything from the atlas, so every picture is decoded now.
  std::vector<Entry*> order;
  for (auto& [id, e] : sprites_) {
    if (Decode(*e)) {
      order.push_back(e.get());
    }
  }
  std::sort(order.begin(), order.end(),
            [](const Entry* a, const Entry* b) { return a->surface->h > b->surface->h; });
  std::vector<SDL_Rect> at(order.size());
  int x = kPad;
  int y = kPad;
  int shelf = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const SDL_Surface* s = order[i]->surface;
    // Starts a new shelf when the picture would cross the right edge. With maxW 2048, pictures of
    // 1000x300, 1000x200 and 100x100 land at (2,2), (1004,2) and, as 2006+100+2 exceeds 2048, at
    // (2,304); the sheet is then 406 high.
    if (x + s->w + kPad > maxW) {
      x = kPad;
      y += shelf + kPad;
      shelf = 0;
    }
    at[i] = {x, y, s->w, s->h};
    x += s->w + kPad;
    shelf = std::max(shelf, s->h);
  }
  const int height = y + shelf + kPad;
  if (order.empty() || height > maxH) {
    return false;
  }
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, maxW, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (sheet == nullptr) {
    return false;
  }
  SDL_FillRect(sheet, nullptr, 0);
  for (std::size_t i = 0; i < order.size(); ++i) {
    SDL_Surface* s = order[i]->surface;
    // Copies colour and alpha unchanged. Blending onto the transparent sheet would multiply the
    // colours by alpha here and again when drawn, darkening soft edges.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, nullptr, sheet, &at[i]);
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, sheet);
  SDL_FreeSurface(sheet);
  if (t == nullptr) {
    return false;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_DestroyTexture(atlas_);
  atlas_ = t;
  const float w = static_cast<float>(maxW);
  const float h = static_cast<float>(height);
  for (std::size_t i = 0; i < order.size(); ++i) {
    Sprite& sp = order[i]->sprite;
    sp.atlas = t;
    // Texture coordinates are fractions of the sheet: a picture at x 2, 1000 wide, in a 2048 sheet
    // spans 2/2048 to 1002/2048.
    sp.uv0 = {static_cast<float>(at[i].x) / w, static_cast<float>(at[i].y) / h};
    sp.uv1 = {static_cast<float>(at[i].x + at[i].w) / w, static_cast<float>(at[i].y + at[i].h) / h};
  }
  return true;
}

SpriteSheet::Entry* SpriteSheet::FindEntry(std::string_view id) {
  auto it = sprites_.find(id);
  return it == sprites_.end() || !Decode(*it->second) ? nullptr : it->second.get();
}

// The pointer survives the adding of other ids, since entries are held by unique_ptr, but not the
// replacement of this one.
const SpriteSheet::Sprite* SpriteSheet::Find(std::string_view id) {
  const Entry* e = FindEntry(id);
  return e == nullptr ? nullptr : &e->sprite;
}

// Needs a decoded entry, which its callers get from FindEntry. The result is kept in e and shared
// by QuarterTurned and Scaled.
SDL_Surface* SpriteSheet::QuarterSurface(Entry& e) {
  if (e.quarterSurface != nullptr) {
    return e.quarterSurface;
  }
  SDL_Surface* src = e.surface;
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, src->h, src->w, 32, SDL_PIXELFORMAT_RGBA32);
  if (dst == nullptr) {
    return nullptr;
  }
  // Counter-clockwise: the source's right column becomes the top row.
  for (int y = 0; y < dst->h; ++y) {
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
    for (int x = 0; x < dst->w; ++x) {
      // For a 3x2 source the copy is 2x3: its top row reads source pixels (2,0) and (2,1), its
      // last row (0,0) and (0,1).
      const int sx = src->w - 1 - y;
      const int sy = x;
      out[x] = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                               sy * src->pitch)[sx];
    }
  }
  e.quarterSurface = dst;
  return dst;
}

SDL_Texture* SpriteSheet::QuarterTurned(std::string_view id) {
  Entry* e = FindEntry(id);
  if (e == nullptr) {
    return nullptr;
  }
  if (e->quarter == nullptr) {
    if (SDL_Surface* s = QuarterSurface(*e)) {
      e->quarter = SDL_CreateTextureFromSurface(renderer_, s);
      if (e->quarter != nullptr) {
        SDL_SetTextureBlendMode(e->quarter, SDL_BLENDMODE_BLEND);
      }
    }
  }
  return e->quarter;
}

// w and h are the final size, after any turn. The texture stays in the cache, and a later call
// that finds the cache full destroys it, so callers should look it up anew for each draw rather
// than keep it.
SDL_Texture* SpriteSheet::Scaled(std::string_view id, bool quarter, int w, int h, SDL_Color top,
                                 SDL_Color bottom) {
  Entry* e = FindEntry(id);
  if (e == nullptr || w <= 0 || h <= 0 || w > 4096 || h > 4096) {
    return nullptr;
  }
  const auto pack = [](SDL_Color c) {
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) |
           c.a;
  };
  const ScaledKey key{e, quarter, w, h, pack(top), pack(bottom)};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    return it->second;
  }
  if (scaled_.size() >= kMaxScaled) {
    DropScaled();  // sizes in use changed a lot (an animation); start over
  }
  SDL_Surface* src = quarter ? QuarterSurface(*e) : e->surface;
  if (src == nullptr) {
    return nullptr;
  }
  SDL_Texture* t = nullptr;
  if (SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (scaled != nullptr && SDL_SoftStretchLinear(src, nullptr, scaled, nullptr) == 0) {
      // Tinted once here rather than on every blit.
      for (int y = 0; y < h; ++y) {
        // The row's tint, from top at the centre of the first row to bottom at the last.
        const float f = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
        // With h 3, top 100 and bottom 200, the rows get 100, 150 and 200. The float cast lets the
        // difference go negative when bottom is darker.
        const auto mix = [f](Uint8 a, Uint8 b) {
          return static_cast<Uint32>(std::lround(a + (static_cast<float>(b) - a) * f));
        };
        const SDL_Color tint{
            static_cast<Uint8>(mix(top.r, bottom.r)), static_cast<Uint8>(mix(top.g, bottom.g)),
            static_cast<Uint8>(mix(top.b, bottom.b)), static_cast<Uint8>(mix(top.a, bottom.a))};
        auto* in = static_cast<Uint8*>(scaled->pixels) + y * scaled->pitch;
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < w; ++x) {
          const Uint8* p = in + x * 4;
          // RGBA32 means the bytes lie in r, g, b, a order on any machine, so they are read by
          // index, while ARGB8888 is a packed value and is built with shifts. A tint of 255 keeps
          // a channel; 128 turns 200 into 100.
          const Uint32 r = p[0] * Uint32{tint.r} / 255;
          const Uint32 g = p[1] * Uint32{tint.g} / 255;
          const Uint32 b = p[2] * Uint32{tint.b} / 255;
          const Uint32 a = p[3] * Uint32{tint.a} / 255;
          out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
      }
      t = SDL_CreateTextureFromSurface(renderer_, dst);
      if (t != nullptr) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      }
    }
    SDL_FreeSurface(scaled);
    SDL_FreeSurface(dst);
  }
  scaled_.emplace(key, t);  // a failure is remembered too, so it is not retried every frame
  return t;
}

// Textures returned earlier by Scaled are invalid after this; the sprites' own, turned and atlas
// textures are untouched.
void SpriteSheet::DropScaled() {
  for (auto& [key, t] : scaled_) {
    SDL_DestroyTexture(t);
  }
  scaled_.clear();
}

}  // namespace mj
