/*
 * Turns a card code and a posture into a resource path and keeps the matching picture as a child
 * of the card. SetCard drops the old picture, loads the new one and reapplies the remembered tint
 * and sort order, so callers may set those before or after the picture exists. PicturePath is
 * static, so the code that registers the pictures can use the same paths as the code that loads
 * them.
 */
#include "table/overlays/CardObj.h"

#include <string_view>

#include "engine/Debug.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "protocol/Card.h"

namespace mj {
namespace {

// The picture's name stem by card code; suited cards get their number appended.
struct Family {
  std::string_view stand;
  std::string_view inverted;
  std::string_view horizontal;
  bool numbered;
};

constexpr Family kBack{"StandBackCard", "InvertedBackCard", "HorizontalBackCard", false};
// Indexed by Card::Suit, so the rows must keep the order of the suit indexes.
constexpr Family kSuits[] = {
    {"WanStandCard", "WanFallCard", "WanHorizontalCard", true},
    {"TongStandCard", "TongFallCard", "TongHorizontalCard", true},
    {"SuoStandCard", "SuoFallCard", "SuoHorizontalCard", true},
};
// Indexed by the code's distance from Card::kEast, so the rows must follow the order of the honour
// codes.
constexpr Family kHonours[] = {
    {"DongStandCard", "DongFallCard", "DongHorizontalCard", false},
    {"NanStandCard", "NanFallCard", "NanHorizontalCard", false},
    {"XiStandCard", "XiFallCard", "XiHorizontalCard", false},
    {"BeiStandCard", "BeiFallCard", "BeiHorizontalCard", false},
    {"ZhongStandCard", "ZhongFallCard", "ZhongHorizontalCard", false},
    {"FaStandCard", "FaFallCard", "FaHorizontalCard", false},
    {"BaiStandCard", "BaiFallCard", "BaiHorizontalCard", false},
};

template <class Fn>
void ForEachRenderer(SceneObject& object, const Fn& fn) {
  for (const auto& c : object.components()) {
    if (auto* r = dynamic_cast<Renderer*>(c.get())) {
      fn(*r);
    }
  }
  for (const auto& child : object.children()) {
    ForEachRenderer(*child, fn);
  }
}

}  // namespace

std::optional<std::string> CardObj::PicturePath(CARD_POSTURE posture, std::uint8_t no) {
  const Family* family = nullptr;
  int number = 0;
  // The back is tested first because 0 is not a valid card code and would be turned away by the
  // next check.
  if (no == 0) {
    family = &kBack;
  } else if (!Card::IsValid(no)) {
    return std::nullopt;
  } else if (!Card::IsHonour(no)) {
    family = &kSuits[Card::Suit(no)];
    number = Card::Number(no);
  } else {
    family = &kHonours[no - Card::kEast];
  }
  std::string_view stem;
  switch (posture) {
    case CARD_POSTURE::STAND:
      stem = family->stand;
      break;
    case CARD_POSTURE::INVERTED:
      stem = family->inverted;
      break;
    case CARD_POSTURE::HORIZONTAL:
      stem = family->horizontal;
      break;
    default:
      return std::nullopt;
  }
  std::string path = "Prefabs/Card/";
  path += stem;
  if (family->numbered) {
    // A single character is enough since a suit's numbers stay below ten. Suit index 1 with number
    // 5, standing, gives "Prefabs/Card/TongStandCard5".
    path += static_cast<char>('0' + number);
  }
  return path;
}

void CardObj::SetCard(CARD_POSTURE posture, std::uint8_t no) {
  Posture = posture;
  if (img != nullptr) {
    // Removal waits for the end of the frame; hidden now so the old face is never drawn again.
    img->SetActive(false);
    world().Destroy(*img);
    // Cleared before the early returns below, so a code without a picture leaves no pointer to the
    // destroyed object.
    img = nullptr;
  }
  const std::optional<std::string> path = PicturePath(posture, no);
  if (!path) {
    return;
  }
  SceneObject* picture = world().Instantiate(*path, &object());
  if (picture == nullptr) {
    Debug::Log("CardObj: no card picture at " + *path);
    return;
  }
  img = picture;
  img->SetLocalPosition(Vector3::Zero());
  img->SetLocalScale(Vector3::One());
  // A fresh picture comes with its template's colour and order, so the stored ones are put back.
  // Alpha is not stored; a caller that faded the card must call SetAlpha again.
  SetColor(m_Color);
  SetSortOrder(m_order);
}

void CardObj::SetColor(const Color& c) {
  // Stored before the null check, so a tint given to an empty card shows once it gets a picture.
  m_Color = c;
  if (img == nullptr) {
    return;
  }
  if (SceneObject* tinted = img->FindChild(kColorChild)) {
    if (auto* r = tinted->GetComponent<Renderer>()) {
      r->SetColor(c);
    }
  }
}

void CardObj::SetAlpha(float alpha) {
  if (img != nullptr) {
    ForEachRenderer(*img, [alpha](Renderer& r) { r.SetAlpha(alpha); });
  }
}

void CardObj::SetSortOrder(int order) {
  m_order = order;
  if (img != nullptr) {
    ForEachRenderer(*img, [order](Renderer& r) { r.SetSortingOrder(order); });
  }
}

// The copied pointer still names the source's picture. Unmapped, the first SetCard on the copy
// would hide and destroy the picture of the original card.
void CardObj::OnCloned(const CloneMap& map) { img = img != nullptr ? map.Map(img) : nullptr; }

}  // namespace mj
