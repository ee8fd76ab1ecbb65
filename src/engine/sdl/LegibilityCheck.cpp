/*
 * Judges one drawn frame by the backend's draw trace and lists what a player could not read or
 * press. Run sorts the trace into texts, panels and other content, then marks content hidden under
 * later panels; that pass has to come first, because only texts left visible go on to the size,
 * holder and overlap tests. Buttons are tested last, from the world and not from the trace. The
 * trace points at renderers, so these must still exist when Run is called.
 */
#include "engine/sdl/LegibilityCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/World.h"

namespace mj {
namespace {

// A panel at least this opaque hides what lies under it; a lighter one lets it show.
constexpr float kOpaque = 0.97f;
// Frame lines and slivers are drawn round panels, not as panels.
constexpr float kThinPixels = 12.0f;
// Inside lets each edge stick out by this much: against the window, a left edge at -2 passes and
// one at -3 does not.
constexpr float kSlackPixels = 2.0f;

float Area(const SDL_FRect& r) { return std::max(0.0f, r.w) * std::max(0.0f, r.h); }

// Rectangles that do not meet give a negative width or height. Area counts such a side as zero,
// and the overlap test asks for 2 pixels both ways, so neither needs a separate check.
SDL_FRect Intersection(const SDL_FRect& a, const SDL_FRect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w);
  const float y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Inside(const SDL_FRect& inner, const SDL_FRect& outer) {
  return inner.x >= outer.x - kSlackPixels && inner.y >= outer.y - kSlackPixels &&
         inner.x + inner.w <= outer.x + outer.w + kSlackPixels &&
         inner.y + inner.h <= outer.y + outer.h + kSlackPixels;
}

std::string Format(const char* fmt, double a, double b = 0.0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

struct Item {
  const DrawnItem* d;
  const SceneObject* object;
  bool text;
  bool panel;    // a picture that covers what lies under it
  bool content;  // a text or a card-sized picture a player reads
  bool hidden = false;
};

// A child named "Panel" stands for its parent's whole part of the screen, so that Run does not
// take it for a cover over that part's own contents.
const SceneObject& OwnerOf(const SceneObject& panel) {
  return panel.name() == "Panel" && panel.parent() != nullptr ? *panel.parent() : panel;
}

bool Within(const SceneObject& object, const SceneObject& owner) {
  return &object == &owner || object.IsChildOf(owner);
}

}  // namespace

std::string LegibilityCheck::PathOf(const SceneObject& object) {
  std::string path = object.name();
  for (const SceneObject* p = object.parent(); p != nullptr; p = p->parent()) {
    path = p->name() + "/" + path;
  }
  return path;
}

std::string LegibilityCheck::Describe(const LegibilityFault& f) {
  std::string s = f.object;
  if (!f.text.empty()) {
    std::string t = f.text;
    std::replace(t.begin(), t.end(), '\n', ' ');
    if (t.size() > 60) {
      // 57 bytes and three dots make 60. The cut may fall inside a UTF-8 character, so trailing
      // continuation bytes go first and then their lead byte; a last character of several bytes is
      // dropped even when it was whole.
      t = t.substr(0, 57);
      while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
      if (!t.empty() && static_cast<unsigned char>(t.back()) >= 0xC0) t.pop_back();
      t += "...";
    }
    s += " \"" + t + "\"";
  }
  return s + ": " + f.rule + " (" + f.detail + ")";
}

std::vector<LegibilityFault> LegibilityCheck::Run(const World& world,
                                                  const std::vector<DrawnItem>& drawn,
                                                  int screenWidth, int screenHeight,
                                                  float pixelsPerDesignPixel) {
  const float screenArea = static_cast<float>(screenWidth) * static_cast<float>(screenHeight);
  std::vector<Item> items;
  items.reserve(drawn.size());
  for (const DrawnItem& d : drawn) {
    const SceneObject& o = d.renderer->object();
    Item it{&d, &o, d.renderer->drawKind() == DrawKind::Text, false, false};
    if (it.text) {
      it.content = !static_cast<const TextLabel*>(d.renderer)->text().empty();
    } else {
      // None of these can cover a text or be taken as its holder, so a text under a dimming layer
      // is not reported.
      const bool decor = o.name() == "Dim" || o.name() == "Shadow" || d.rect.w < kThinPixels ||
                         d.rect.h < kThinPixels;
      it.panel = d.renderer->drawKind() == DrawKind::Image && !decor;
      const auto* sprite = d.renderer->drawKind() == DrawKind::Sprite
                               ? static_cast<const SpriteRenderer*>(d.renderer)
                               : nullptr;
      // Larger sprites and those with a surround are taken as background. At 1280 by 720 the limit
      // is 230400 square pixels: a 200 by 300 card (60000) counts, a full backdrop does not.
      it.content = sprite != nullptr && sprite->surround().empty() && Area(d.rect) < screenArea / 4;
    }
    items.push_back(it);
  }

  std::vector<LegibilityFault> faults;
  const auto fault = [&](const Item& it, std::string rule, std::string detail) {
    std::string text;
    if (it.text) text = static_cast<const TextLabel*>(it.d->renderer)->text();
    // A picture's parts (a card's body, face and colour) are one thing to a player.
    const SceneObject& o =
        !it.text && it.object->parent() != nullptr ? *it.object->parent() : *it.object;
    LegibilityFault f{PathOf(o), std::move(text), std::move(rule), std::move(detail)};
    // Parts of one card share a parent and would give the same fault several times, so an equal
    // one is not added again.
    for (const LegibilityFault& g : faults) {
      if (g.object == f.object && g.text == f.text && g.rule == f.rule && g.detail == f.detail)
        return;
    }
    faults.push_back(std::move(f));
  };

  // What is covered: hidden under an opaque panel, or showing through a see-through one.
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item& it = items[i];
    if (!it.content || Area(it.d->rect) <= 0.0f) continue;
    const Item* through = nullptr;
    // Later items are drawn over this one. Each panel is judged alone, and shares are not added
    // up: for a text of 2000 square pixels, an opaque panel sharing 1900 hides it, and a
    // see-through one sharing 700 lets it show. The first see-through panel is remembered, but an
    // opaque one found after it still wins, since the text is then not seen at all.
    for (std::size_t j = i + 1; j < items.size() && !it.hidden; ++j) {
      const Item& p = items[j];
      if (!p.panel || Within(*it.object, OwnerOf(*p.object))) continue;
      const float shared = Area(Intersection(it.d->rect, p.d->rect));
      if (p.d->alpha >= kOpaque && shared >= 0.9f * Area(it.d->rect)) {
        it.hidden = true;
      } else if (p.d->alpha < kOpaque && shared >= 0.3f * Area(it.d->rect) && through == nullptr) {
        through = &p;
      }
    }
    if (!it.hidden && through != nullptr) {
      fault(it, "shows-through",
            "under " + PathOf(*through->object) +
                Format(", drawn at %.0f%% opacity", through->d->alpha * 100.0));
    }
  }

  const SDL_FRect window{0.0f, 0.0f, static_cast<float>(screenWidth),
                         static_cast<float>(screenHeight)};
  std::vector<const Item*> texts;
  for (const Item& it : items) {
    if (it.text && it.content && !it.hidden && it.d->alpha > 0.05f) texts.push_back(&it);
  }
  for (const Item* t : texts) {
    // The trace measures in output pixels and the rule is in design pixels, so the scale, which
    // must be above zero, is divided out: at 1.5, 20 pixels are 13.3 and fail, while 21 are 14 and
    // pass.
    const float glyph = static_cast<float>(t->d->glyphHeight) / pixelsPerDesignPixel;
    if (t->d->glyphHeight > 0 && glyph < kMinGlyphPixels) {
      fault(*t, "glyph-size",
            Format("glyphs %.1f design px tall, under %.0f", glyph, kMinGlyphPixels));
    }
    // The panel that holds it: a picture of its own object or of its nearest ancestor, or of an
    // ancestor's "Panel".
    const Item* holder = nullptr;
    // Walking up from the text makes the nearest ancestor with a panel win, whatever the draw
    // order.
    for (const SceneObject* a = t->object; a != nullptr && holder == nullptr; a = a->parent()) {
      for (const Item& p : items) {
        if (p.panel &&
            (p.object == a || (p.object->name() == "Panel" && p.object->parent() == a))) {
          holder = &p;
          break;
        }
      }
    }
    const SDL_FRect& bounds = holder != nullptr ? holder->d->rect : window;
    if (!Inside(t->d->rect, bounds)) {
      fault(*t, "leaves-panel",
            holder != nullptr ? "outside " + PathOf(*holder->object)
                              : std::string("outside the window"));
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Each pair is met once, and the fault goes to the text drawn later.
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const SDL_FRect x = Intersection(texts[i]->d->rect, texts[j]->d->rect);
      if (x.w >= 2.0f && x.h >= 2.0f) {
        const auto* other = static_cast<const TextLabel*>(texts[i]->d->renderer);
        fault(*texts[j], "overlap",
              "with " + PathOf(*texts[i]->object) + " \"" + other->text().substr(0, 30) + "\"");
      }
    }
  }

  // Controls: every button that can be pressed lies inside the window.
  for (const auto& root : world.rootObjects()) {
    std::vector<Button*> buttons;
    root->GetComponentsInChildren<Button>(buttons);
    for (const Button* b : buttons) {
      const auto* box = b->object().GetComponent<BoxCollider2D>();
      if (box == nullptr || !b->isActiveAndEnabled() || !box->isActiveAndEnabled()) continue;
      // A turned button is not aligned to the axes, so all four corners are projected and boxed.
      // The start values lie far outside a screen, so the first corner replaces them.
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (float sx : {-0.5f, 0.5f}) {
        for (float sy : {-0.5f, 0.5f}) {
          const Vector3 local{box->offset().x + sx * box->size().x,
                              box->offset().y + sy * box->size().y, 0.0f};
          const Vector2 p = world.WorldToScreenPoint(b->object().TransformPoint(local));
          x0 = std::min(x0, p.x);
          x1 = std::max(x1, p.x);
          y0 = std::min(y0, p.y);
          y1 = std::max(y1, p.y);
        }
      }
      if (!Inside({x0, y0, x1 - x0, y1 - y0}, window)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "control spans x %.0f..%.0f, y %.0f..%.0f in a %dx%d window",
                      x0, x1, y0, y1, screenWidth, screenHeight);
        faults.push_back({PathOf(b->object()), "", "off-window", buf});
      }
    }
  }
  return faults;
}

}  // namespace mj
