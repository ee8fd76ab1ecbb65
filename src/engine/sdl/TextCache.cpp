/*
 * Turns label strings into textures and keeps them in a map keyed by text, clamped pixel size and
 * alignment. A miss in Get sets the one shared font to the size and alignment, renders, measures
 * ink and glyph height, and stores the result with the current frame number. EndFrame advances
 * that number, on which eviction relies to tell textures in use from stale ones.
 */
#include "engine/sdl/TextCache.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/sdl/CjkFont.h"

namespace mj {
namespace {

constexpr std::uint64_t kKeepFrames = 300;
constexpr std::size_t kMaxEntries = 512;

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
  if (!fontPath_.empty()) {
    faceIndex_ = CjkFont::TcFaceIndex(fontPath_);
  }
}

// The renderer must still exist here: SDL_DestroyRenderer frees its textures itself, so destroying
// them afterwards would touch freed memory.
TextCache::~TextCache() {
  for (auto& [key, e] : entries_) {
    SDL_DestroyTexture(e.r.texture);
  }
  if (font_ != nullptr) {
    TTF_CloseFont(font_);
  }
}

TTF_Font* TextCache::FontAt(int pixelSize) {
  if (font_ == nullptr) {
    if (fontFailed_) {
      return nullptr;
    }
    // At 72 DPI one point is one pixel, so the point size passed is the pixel size.
    font_ = TTF_OpenFontIndexDPI(fontPath_.c_str(), pixelSize, faceIndex_, 72, 72);
    if (font_ == nullptr) {
      fontFailed_ = true;  // said once, not once a frame
      Debug::Log(std::string("TextCache: cannot open the font: ") + TTF_GetError());
      return nullptr;
    }
    fontSize_ = pixelSize;
  }
  if (fontSize_ != pixelSize) {
    if (TTF_SetFontSizeDPI(font_, pixelSize, 72, 72) != 0) {
      return nullptr;
    }
    // Recorded only after the resize succeeded, so a failed one is tried again at the next call.
    fontSize_ = pixelSize;
  }
  return font_;
}

TextCache::Rendered TextCache::Get(std::string_view text, int pixelSize, TextAlign align) {
  if (text.empty() || fontPath_.empty()) {
    return {};
  }
  // Clamped before the key is built, so requests for 300 and 256 share one entry.
  pixelSize = std::clamp(pixelSize, 4, 256);
  const int alignKey = static_cast<int>(align);
  auto it = entries_.find(std::make_tuple(std::string(text), pixelSize, alignKey));
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.r;
  }
  Rendered r;
  if (TTF_Font* font = FontAt(pixelSize)) {
    // Alignment is state of the shared font and may be left from another label, so it is set
    // before each render.
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
    const std::string s(text);
    // Wrap length 0: lines break only at the text's own newlines.
    if (SDL_Surface* surface =
            TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), SDL_Color{255, 255, 255, 255}, 0)) {
      r.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      r.w = surface->w;
      r.h = surface->h;
      r.ink = InkOf(surface);
      r.glyphHeight = TallestGlyph(font, text);
      SDL_FreeSurface(surface);
      if (r.texture != nullptr) {
        SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
      } else {
        r = {};
      }
    }
  }
  if (entries_.size() >= kMaxEntries) {
    // Runs before the insert. Entries used in this frame survive, so the map can grow past the
    // limit when they fill it.
    Evict(true);
  }
  // Failures are stored too, as an empty result, so a text that cannot be rendered is not retried
  // until its entry is evicted.
  entries_.emplace(std::make_tuple(std::string(text), pixelSize, alignKey), Entry{r, frame_});
  return r;
}

int TextCache::TallestGlyph(TTF_Font* font, std::string_view text) {
  int tallest = 0;
  for (std::size_t i = 0; i < text.size();) {
    // UTF-8 by hand: the label texts are checked UTF-8 where they come in.
    const auto lead = static_cast<unsigned char>(text[i]);
    const int n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits: for E9 BA BB, n is 3 and E9 & 0F gives 9, then
    // the two trailing bytes make it 0x9EBB.
    Uint32 cp = n == 1 ? lead : lead & (0x7F >> n);
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    i += static_cast<std::size_t>(n);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    // Spaces, newlines and other control characters are left out.
    if (cp > 0x20 && TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
      tallest = std::max(tallest, maxy - miny);
    }
  }
  return tallest;
}

SDL_Rect TextCache::InkOf(SDL_Surface* surface) {
  if (surface->format->BytesPerPixel != 4 || SDL_LockSurface(surface) != 0) {
    return {0, 0, surface->w, surface->h};
  }
  int left = surface->w, right = -1, top = surface->h, bottom = -1;
  const Uint32 amask = surface->format->Amask;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                        static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      // Faint antialiasing at a glyph's edge is not ink a reader sees.
      if (((row[x] & amask) >> surface->format->Ashift) > 64) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  SDL_UnlockSurface(surface);
  // No pixel passed the threshold, so right kept its start value.
  if (right < 0) return {0, 0, 0, 0};
  return {left, top, right - left + 1, bottom - top + 1};
}

void TextCache::EndFrame() {
  ++frame_;
  // With a check each 60 frames, an entry last used in frame 10 survives frame 300 (age 290) and
  // goes at 360 (age 350).
  if (frame_ % 60 == 0) {
    Evict(false);
  }
}

void TextCache::Evict(bool full) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Full: everything not used in this frame goes.
    if (frame_ - it->second.lastUsed > kKeepFrames || (full && it->second.lastUsed != frame_)) {
      SDL_DestroyTexture(it->second.r.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace mj
