#include "engine/Application.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/Debug.h"
#include "engine/World.h"

namespace mj {

bool Application::IsAllowedUrl(std::string_view url) {
  // Only what the app opens: web pages, the mail app and the store.
  static constexpr std::array<std::string_view, 3> kSchemes = {"https://", "mailto:", "market://"};
  const bool known = std::any_of(kSchemes.begin(), kSchemes.end(), [url](std::string_view s) {
    if (url.size() <= s.size()) {
      return false;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != s[i]) {
        return false;
      }
    }
    return true;
  });
  if (!known) {
    return false;
  }
  // Control characters and spaces never belong in a link handed to the system.
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

bool Application::OpenURL(std::string_view url) {
  if (!IsAllowedUrl(url)) {
    Debug::Log("Application: refused to open a link that is not https, mailto or market");
    return false;
  }
  return world_.backend().OpenURL(url);
}

void Application::Quit() {
  quitRequested_ = true;
  world_.backend().Quit();
}

}  // namespace mj
