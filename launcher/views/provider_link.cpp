/*
 * Draws a provider's address as a clickable link only after provider_url_openable has accepted it;
 * an address that fails the test is drawn as text and never reaches the call that opens it.
 */
#include "launcher/views/provider_link.h"

#include <imgui.h>
#include <strings.h>

#include <cstring>
#include <initializer_list>

#include "launcher/views/imgui_compat.h"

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
  // The link hands the address to the desktop through imcompat::g_open_url.
  return imcompat::TextLinkOpenURL(text, url);
}

