// Links that a mod provider supplies (author pages, project sources). Only
// web addresses are ever handed to the desktop: any other text, whatever its
// scheme (file:, javascript:, a bare path or command), is drawn as plain text
// and never opened.
#pragma once

// True for an address that starts with "http://" or "https://" (the scheme in
// any letter case) and has something after it.
bool provider_url_openable(const char* url);

// Draws `label` (the address itself when null or empty) as a link that opens
// `url` with the desktop's handler (imcompat::g_open_url) when provider_url_openable(url) holds;
// otherwise as plain text in the current text colour. True on the frame a
// link was clicked and handed to the desktop.
bool provider_link(const char* label, const char* url);
