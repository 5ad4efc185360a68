#include "launcher/views/provider_link.h"

#include <SDL.h>
#include <imgui.h>
#include <strings.h>

#include <cstring>
#include <initializer_list>

#include "launcher/views/imgui_compat.h"

namespace {

int open_with_desktop(const char* url) { return SDL_OpenURL(url); }

ProviderUrlOpener s_opener = open_with_desktop;

}  // namespace

bool provider_url_openable(const char* url) {
  if (!url) return false;
  for (const char* scheme : {"http://", "https://"}) {
    const size_t n = std::strlen(scheme);
    if (strncasecmp(url, scheme, n) == 0 && url[n] != '\0') return true;
  }
  return false;
}

bool provider_link(const char* label, const char* url) {
  const char* text = label && label[0] ? label : (url ? url : "");
  if (!provider_url_openable(url)) {
    ImGui::TextUnformatted(text);
    return false;
  }
  // Drawn as a link without an address, so the one opener below is the only
  // path to the desktop.
  if (!imcompat::TextLinkOpenURL(text, nullptr)) return false;
  s_opener(url);
  return true;
}

void provider_link_set_opener_for_test(ProviderUrlOpener opener) { s_opener = opener ? opener : open_with_desktop; }
