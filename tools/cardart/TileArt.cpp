/*
 * Draws the tile bodies, tile faces, interface pictures and table cloth, saves them as PNG files
 * and lists them in a manifest. WriteAll drives it: each picture is drawn on its own Canvas or
 * fetched from UiArt or TableArt, then passed to Save, which writes the file and adds an entry to
 * entries_. DrawFace picks the text, dots or sticks from the tile's name, and the text is rendered
 * with font_. The manifest is made from entries_ only if each picture was written.
 */
#include "TileArt.h"

#include <SDL_image.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

#include "TableArt.h"
#include "UiArt.h"

namespace mj {
namespace {

constexpr Rgba kIvory{0.99f, 0.97f, 0.91f, 1.0f};
constexpr Rgba kIvoryShade{0.90f, 0.87f, 0.78f, 1.0f};
constexpr Rgba kRim{0.62f, 0.58f, 0.50f, 1.0f};
constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// A neutral grey, so that under a tint the rim comes out as a darker shade of the same colour.
constexpr Rgba kTintRim{0.72f, 0.72f, 0.72f, 1.0f};
constexpr Rgba kInk{0.08f, 0.10f, 0.22f, 1.0f};
constexpr Rgba kRed{0.78f, 0.08f, 0.08f, 1.0f};
constexpr Rgba kGreen{0.05f, 0.50f, 0.22f, 1.0f};
constexpr Rgba kBlue{0.10f, 0.25f, 0.65f, 1.0f};

// Sizes are in world units, and the key becomes the middle part of the sprite id, as in
// card/stand/body.
struct Posture {
  const char* key;
  float width;
  float height;
};
constexpr std::array<Posture, 3> kPostures{{
    {"stand", 0.65f, 0.90f},
    {"fall", 0.65f, 0.72f},
    {"horizontal", 0.72f, 0.65f},
}};

// Smaller than all three bodies, so one face picture fits each of them. The tightest is
// horizontal, 0.65 high against 0.64 here.
constexpr float kFaceWidth = 0.54f;
constexpr float kFaceHeight = 0.64f;

// Rounds to whole pixels for the canvas only; the manifest is given the unrounded world units.
int Px(float units) { return static_cast<int>(std::lround(units * TileArt::kPixelsPerUnit)); }

struct Point {
  float x;
  float y;
};

// Where the dots and sticks of 1..9 sit, in the face box's 0..1 coordinates.
std::vector<Point> Layout(int n) {
  // The order of the points matters, because DrawDots and DrawSticks choose colours by index. The
  // centre of 5 is at index 2, 6 and 7 end with their lower four, and the pairs of 4 and 8 run
  // left then right. The default serves 9.
  switch (n) {
    case 1:
      return {{0.5f, 0.5f}};
    case 2:
      return {{0.5f, 0.27f}, {0.5f, 0.73f}};
    case 3:
      return {{0.24f, 0.2f}, {0.5f, 0.5f}, {0.76f, 0.8f}};
    case 4:
      return {{0.29f, 0.27f}, {0.71f, 0.27f}, {0.29f, 0.73f}, {0.71f, 0.73f}};
    case 5:
      return {{0.26f, 0.2f}, {0.74f, 0.2f}, {0.5f, 0.5f}, {0.26f, 0.8f}, {0.74f, 0.8f}};
    case 6:
      return {{0.3f, 0.18f}, {0.7f, 0.18f}, {0.3f, 0.5f},
              {0.7f, 0.5f},  {0.3f, 0.82f}, {0.7f, 0.82f}};
    case 7:
      return {{0.2f, 0.13f}, {0.5f, 0.25f}, {0.8f, 0.37f}, {0.3f, 0.62f},
              {0.7f, 0.62f}, {0.3f, 0.87f}, {0.7f, 0.87f}};
    case 8:
      return {{0.3f, 0.13f}, {0.7f, 0.13f}, {0.3f, 0.38f}, {0.7f, 0.38f},
              {0.3f, 0.62f}, {0.7f, 0.62f}, {0.3f, 0.87f}, {0.7f, 0.87f}};
    default:
      return {{0.2f, 0.17f}, {0.5f, 0.17f}, {0.8f, 0.17f}, {0.2f, 0.5f}, {0.5f, 0.5f},
              {0.8f, 0.5f},  {0.2f, 0.83f}, {0.5f, 0.83f}, {0.8f, 0.83f}};
  }
}

const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};

}  // namespace

// The text is rendered white because Glyphs takes just its alpha and applies the colour itself. If
// rendering or conversion fails, the canvas is left as it was.
void TileArt::DrawText(Canvas& c, const char* utf8, float x0, float y0, float x1, float y1,
                       Rgba colour) {
  SDL_Surface* s = TTF_RenderUTF8_Blended(font_, utf8, SDL_Color{255, 255, 255, 255});
  if (s == nullptr) {
    return;
  }
  // Glyphs ignores surfaces that are not four bytes a pixel, so the format is fixed here. The
  // conversion makes a new surface, so the first can be freed at once.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (argb != nullptr) {
    c.Glyphs(argb, x0, y0, x1, y1, colour);
    SDL_FreeSurface(argb);
  }
}

void TileArt::DrawDots(Canvas& c, int n) {
  const float w = static_cast<float>(c.width());
  const float h = static_cast<float>(c.height());
  if (n == 1) {
    // The one dot is a large rosette.
    const float r = w * 0.42f;
    // Painted from the outside in, each shape covering the middle of the last. White remains
    // visible on both sides of the red ring.
    c.Circle(w / 2, h / 2, r, kGreen);
    c.Circle(w / 2, h / 2, r * 0.80f, kWhite);
    c.Ring(w / 2, h / 2, r * 0.70f, r * 0.45f, kRed);
    c.Circle(w / 2, h / 2, r * 0.22f, kBlue);
    return;
  }
  // Radii follow the width alone, so dots stay round on the taller face. They shrink as rows close
  // up: the nearest rows of 8 are 0.24 of the height apart, about 0.28 of the width, which clears
  // a diameter of 0.23.
  const float r = w * (n <= 4 ? 0.17f : n <= 6 ? 0.145f : 0.115f);
  const std::vector<Point> at = Layout(n);
  for (std::size_t i = 0; i < at.size(); ++i) {
    Rgba ring = kBlue;
    // Comparing floats exactly works because Layout uses the same literal 0.5f. The centre of 3, 5
    // and 9 is red, as are the last four dots of 6 and 7. The first three of 7 go blue, green,
    // blue, while 4 and 8 get a blue left and a green right column. What is left stays blue.
    if ((n == 3 || n == 5 || n == 9) && at[i].x == 0.5f && at[i].y == 0.5f) {
      ring = kRed;
    } else if ((n == 6 || n == 7) && i >= at.size() - 4) {
      ring = kRed;
    } else if (n == 7 || n == 4 || n == 8) {
      ring = i % 2 == 0 ? kBlue : kGreen;
    }
    const float cx = at[i].x * w;
    const float cy = at[i].y * h;
    // The middle disc turns the first into a ring, and the last puts a dot of the same colour
    // inside it.
    c.Circle(cx, cy, r, ring);
    c.Circle(cx, cy, r * 0.68f, kWhite);
    c.Circle(cx, cy, r * 0.42f, ring);
  }
}

void TileArt::DrawSticks(Canvas& c, int n) {
  const float w = static_cast<float>(c.width());
  const float h = static_cast<float>(c.height());
  // Draws one stick centred on (cx, cy). The radius of sw / 2 makes the ends round.
  const auto stick = [&](float cx, float cy, float sw, float sh, Rgba colour) {
    c.RoundRect(cx - sw / 2, cy - sh / 2, cx + sw / 2, cy + sh / 2, sw / 2, colour);
    // Three nodes across the stick.
    for (float f : {-0.5f, 0.0f, 0.5f}) {
      // The outer nodes sit about halfway between the centre and the ends. At 1.24 times the
      // stick's width they stick out on both sides, so neighbouring sticks need more room than sw:
      // with 8, nodes are 0.16 of the face wide and the sticks 0.24 apart.
      const float ny = cy + f * (sh / 2 - sw * 0.35f);
      c.RoundRect(cx - sw * 0.62f, ny - sw * 0.18f, cx + sw * 0.62f, ny + sw * 0.18f, sw * 0.18f,
                  colour);
    }
    // The white highlight goes on last so that it runs unbroken over the nodes.
    c.RoundRect(cx - sw * 0.12f, cy - sh / 2 + sw * 0.4f, cx + sw * 0.12f, cy + sh / 2 - sw * 0.4f,
                sw * 0.1f, kWhite);
  };
  if (n == 1) {
    // The one of bamboo: a single tall stick under a red bud.
    stick(w / 2, h * 0.58f, w * 0.24f, h * 0.70f, kGreen);
    c.Circle(w / 2, h * 0.14f, w * 0.13f, kRed);
    return;
  }
  std::vector<Point> at;
  float sh = h * 0.36f;
  // 3, 6, 7 and 8 have arrangements of their own, unlike the dots; 2, 4, 5 and 9 share Layout.
  // Three rows, as in 7 and 9, need shorter sticks.
  switch (n) {
    case 3:
      at = {{0.5f, 0.27f}, {0.28f, 0.73f}, {0.72f, 0.73f}};
      break;
    case 6:
      at = {{0.2f, 0.27f}, {0.5f, 0.27f}, {0.8f, 0.27f},
            {0.2f, 0.73f}, {0.5f, 0.73f}, {0.8f, 0.73f}};
      break;
    case 7:
      at = {{0.5f, 0.15f}, {0.2f, 0.5f},  {0.5f, 0.5f}, {0.8f, 0.5f},
            {0.2f, 0.84f}, {0.5f, 0.84f}, {0.8f, 0.84f}};
      sh = h * 0.27f;
      break;
    case 8:
      at = {{0.14f, 0.27f}, {0.38f, 0.27f}, {0.62f, 0.27f}, {0.86f, 0.27f},
            {0.14f, 0.73f}, {0.38f, 0.73f}, {0.62f, 0.73f}, {0.86f, 0.73f}};
      break;
    case 9:
      at = Layout(9);
      sh = h * 0.27f;
      break;
    default:
      at = Layout(n);
      sh = n == 2 ? h * 0.40f : h * 0.34f;
      break;
  }
  const float sw = w * (n >= 8 ? 0.13f : 0.16f);
  for (std::size_t i = 0; i < at.size(); ++i) {
    // Red marks the centre stick of 5, the single top one of 7 and the middle column of 9.
    const bool red = (n == 5 && i == 2) || (n == 7 && i == 0) || (n == 9 && at[i].x == 0.5f);
    stick(at[i].x * w, at[i].y * h, sw, sh, red ? kRed : kGreen);
  }
}

// Nothing is painted behind the symbol, so the rest of the face stays transparent. A name that
// matches no case leaves the canvas empty.
void TileArt::DrawFace(Canvas& c, const std::string& name) {
  const float w = static_cast<float>(c.width());
  const float h = static_cast<float>(c.height());
  // Splits off the last character, so the name must not be empty: wan7 gives wan and 7. For a name
  // without a digit, such as dong, n falls outside 1..9 (g gives 55) and the suit branches are
  // passed over.
  const std::string suit = name.substr(0, name.size() - 1);
  const int n = name.back() - '0';
  if (n >= 1 && n <= 9 && suit == "wan") {
    DrawText(c, kNumerals[n - 1], w * 0.14f, h * 0.04f, w * 0.86f, h * 0.42f, kInk);
    DrawText(c, "萬", w * 0.06f, h * 0.46f, w * 0.94f, h * 0.97f, kRed);
  } else if (n >= 1 && n <= 9 && suit == "tong") {
    DrawDots(c, n);
  } else if (n >= 1 && n <= 9 && suit == "suo") {
    DrawSticks(c, n);
  } else if (name == "bai") {
    // The white dragon: an empty blue frame.
    c.RoundRect(w * 0.12f, h * 0.12f, w * 0.88f, h * 0.88f, w * 0.06f, kBlue);
    // Each smaller rectangle covers the middle of the one before, which leaves two blue outlines
    // round an ivory centre.
    c.RoundRect(w * 0.21f, h * 0.20f, w * 0.79f, h * 0.80f, w * 0.03f, kWhite);
    c.RoundRect(w * 0.26f, h * 0.25f, w * 0.74f, h * 0.75f, w * 0.02f, kBlue);
    c.RoundRect(w * 0.31f, h * 0.30f, w * 0.69f, h * 0.70f, w * 0.01f, kIvory);
  } else {
    static const std::array<std::pair<const char*, std::pair<const char*, Rgba>>, 6> kHonours{{
        {"dong", {"東", kInk}},
        {"nan", {"南", kInk}},
        {"xi", {"西", kInk}},
        {"bei", {"北", kInk}},
        {"zhong", {"中", kRed}},
        {"fa", {"發", kGreen}},
    }};
    for (const auto& [key, glyph] : kHonours) {
      if (name == key) {
        DrawText(c, glyph.first, w * 0.06f, h * 0.10f, w * 0.94f, h * 0.90f, glyph.second);
      }
    }
  }
}

// Flattens the id into one directory: card/face/wan1 becomes card_face_wan1.png. Ids that differ
// only in a slash against an underscore would share a file.
std::string TileArt::FileOf(const std::string& id) {
  std::string file = id;
  for (char& ch : file) {
    if (ch == '/') {
      ch = '_';
    }
  }
  file += ".png";
  return file;
}

// A null picture counts as a failed write, so callers can pass on a surface without checking it.
// The surface still belongs to the caller.
bool TileArt::Save(SDL_Surface* picture, const std::string& id, float width, float height,
                   const std::filesystem::path& dir) {
  const std::string file = FileOf(id);
  const bool ok = picture != nullptr && IMG_SavePNG(picture, (dir / file).c_str()) == 0;
  if (!ok) {
    std::fprintf(stderr, "cardart: cannot write %s: %s\n", (dir / file).c_str(), SDL_GetError());
    return false;
  }
  // Recorded only after the file is written, with the size in world units rather than pixels.
  entries_.push_back({id, file, width, height});
  return true;
}

bool TileArt::Save(const Canvas& canvas, const std::string& id, float width, float height,
                   const std::filesystem::path& dir) {
  const std::string file = FileOf(id);
  if (!canvas.SavePng(dir / file)) {
    std::fprintf(stderr, "cardart: cannot write %s: %s\n", (dir / file).c_str(), SDL_GetError());
    return false;
  }
  entries_.push_back({id, file, width, height});
  return true;
}

bool TileArt::WriteAll(const std::filesystem::path& dir) {
  // Without this a second call would list the pictures of the first one again.
  entries_.clear();
  bool ok = true;
  for (const Posture& p : kPostures) {
    const float w = static_cast<float>(Px(p.width));
    const float h = static_cast<float>(Px(p.height));
    const float r = w * 0.12f;
    const std::string base = std::string("card/") + p.key + "/";
    {
      Canvas body(Px(p.width), Px(p.height));
      body.RoundRect(0, 0, w, h, r, kRim);
      body.RoundRectGradient(1.5f, 1.5f, w - 1.5f, h - 1.5f, r - 1.0f, kIvory, kIvoryShade);
      // The inset is 5 pixels at the bottom against 3 at the top, so more of the shaded layer
      // shows along the lower edge and gives the tile some thickness.
      body.RoundRect(3.5f, 3.0f, w - 3.5f, h - 5.0f, r - 2.0f, kIvory);
      // Save stands to the left of ok so that && cannot skip it. After one failure the remaining
      // pictures are still tried and their errors reported.
      ok = Save(body, base + "body", p.width, p.height, dir) && ok;
    }
    {
      // Tinted parts are white, so the sprite's colour comes out as the tint itself.
      Canvas color(Px(p.width), Px(p.height));
      color.RoundRect(0, 0, w, h, r, kTintRim);
      color.RoundRect(1.5f, 1.5f, w - 1.5f, h - 1.5f, r - 1.0f, kWhite);
      ok = Save(color, base + "color", p.width, p.height, dir) && ok;
    }
    {
      Canvas back(Px(p.width), Px(p.height));
      back.RoundRect(0, 0, w, h, r, kTintRim);
      back.RoundRectGradient(1.5f, 1.5f, w - 1.5f, h - 1.5f, r - 1.0f, Rgba{0.93f, 0.93f, 0.93f, 1},
                             Rgba{0.80f, 0.80f, 0.80f, 1});
      back.RoundRect(w * 0.1f, h * 0.1f, w * 0.9f, h * 0.9f, r * 0.7f, kWhite);
      ok = Save(back, base + "back", p.width, p.height, dir) && ok;
    }
  }
  std::vector<std::string> faces;
  // 27 suit tiles and 7 honours make 34 faces, named in the form DrawFace takes apart.
  for (const char* suit : {"wan", "tong", "suo"}) {
    for (int n = 1; n <= 9; ++n) {
      faces.push_back(std::string(suit) + std::to_string(n));
    }
  }
  for (const char* honour : {"dong", "nan", "xi", "bei", "zhong", "fa", "bai"}) {
    faces.emplace_back(honour);
  }
  for (const std::string& face : faces) {
    Canvas c(Px(kFaceWidth), Px(kFaceHeight));
    DrawFace(c, face);
    ok = Save(c, "card/face/" + face, kFaceWidth, kFaceHeight, dir) && ok;
  }
  {
    // UiArt gives its sizes in pixels, and the manifest wants world units.
    const float px = kPixelsPerUnit;
    ok = Save(UiArt::Button(), "ui/button", UiArt::kButtonWidth / px, UiArt::kButtonHeight / px,
              dir) &&
         ok;
    ok = Save(UiArt::Coin(), "ui/coin", UiArt::kIconSize / px, UiArt::kIconSize / px, dir) && ok;
    ok = Save(UiArt::Gem(), "ui/gem", UiArt::kIconSize / px, UiArt::kIconSize / px, dir) && ok;
  }
  {
    // 1536 x 640 pixels at 64 a unit are recorded as 24 x 10 units. A null surface needs no check
    // here, since Save reports it and SDL_FreeSurface accepts null.
    SDL_Surface* cloth = TableArt::Cloth(TableArt::kCoverWidth, TableArt::kHeight);
    ok = Save(cloth, TableArt::kSpriteId,
              static_cast<float>(TableArt::kCoverWidth) / TableArt::kUnits,
              static_cast<float>(TableArt::kHeight) / TableArt::kUnits, dir) &&
         ok;
    SDL_FreeSurface(cloth);
    // 5 units of 64 pixels make a tile of 320, so two tiles span the cloth's height of 640.
    const int side = static_cast<int>(TableArt::kFeltUnits * TableArt::kUnits);
    SDL_Surface* felt = TableArt::Felt(side);
    ok = Save(felt, TableArt::kFeltSpriteId, static_cast<float>(TableArt::kFeltUnits),
              static_cast<float>(TableArt::kFeltUnits), dir) &&
         ok;
    SDL_FreeSurface(felt);
  }
  // Stopping here leaves a manifest from an earlier run untouched.
  if (!ok) {
    return false;
  }
  // Written last and whole, so a manifest on disk always names pictures that exist.
  const std::filesystem::path manifest = dir / "sprites.txt";
  const std::filesystem::path partial = dir / "sprites.txt.part";
  {
    std::ofstream out(partial, std::ios::trunc);
    // Spaces separate the fields, so ids and file names must not contain any. A line reads
    // card/face/wan1 card_face_wan1.png 0.54 0.64.
    out << "# sprite-id file width height (world units)\n";
    for (const Entry& e : entries_) {
      out << e.id << ' ' << e.file << ' ' << e.width << ' ' << e.height << '\n';
    }
    if (!out) {
      std::fprintf(stderr, "cardart: cannot write %s\n", partial.c_str());
      return false;
    }
  }
  // The stream is closed by the end of the block above, before the rename replaces an existing
  // manifest. Passing ec makes a failure come back as a value instead of an exception.
  std::error_code ec;
  std::filesystem::rename(partial, manifest, ec);
  if (ec) {
    std::fprintf(stderr, "cardart: cannot write %s\n", manifest.c_str());
    return false;
  }
  return true;
}

}  // namespace mj
