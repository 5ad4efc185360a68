// What the launcher uses from Dear ImGui versions after the system's 1.86,
// built on 1.86's own calls: child regions fitted to their content, tooltips
// after the hover delay, text links, the navigation-cursor colour, gamepad
// navigation and fonts rasterized at the framebuffer's density.
#pragma once

#include <imgui.h>

namespace imcompat {

// Child flags as later versions number them.
constexpr int kChildBorder = 1;
constexpr int kChildAutoResizeY = 32;  // height fitted to the content

// The navigation cursor is 1.86's navigation highlight.
constexpr ImGuiCol kColNavCursor = ImGuiCol_NavHighlight;

// Begins a child region; with kChildAutoResizeY its height is the content
// height measured the frame before (the first frame uses the size given).
bool BeginChild(const char* id, ImVec2 size, int child_flags, ImGuiWindowFlags window_flags);
// Ends a region begun with BeginChild, measuring its content for the next frame.
void EndChild();

// A combo whose list has the frame's padding above and below its entries
// (the style's window padding would leave an empty row over the first one).
bool BeginCombo(const char* label, const char* preview, ImGuiComboFlags flags = 0);

// A tooltip for the last item once it has been hovered for the hover delay.
void ItemTooltip(const char* text);
constexpr float kHoverDelay = 0.5f;

// The colour links are drawn in (the style slot later versions have).
void SetTextLinkColor(const ImVec4& color);
ImVec4 TextLinkColor();
// Link text; a click opens `url` with the desktop's handler. True when clicked.
bool TextLinkOpenURL(const char* label, const char* url);
// The desktop's URL handler the links and "Open folder" call: SDL_OpenURL,
// refused with an SDL error when the desktop has no handler (xdg-open);
// replaceable so that tests see the call without a browser opening.
using OpenUrlFn = int (*)(const char* url);
extern OpenUrlFn g_open_url;

// Gamepad navigation through 1.86's navigation inputs.
void EnableGamepadNav();

// Fonts rasterized at `density` × their size, drawn at 1 / density: sharp on
// high-density framebuffers, layout in logical units unchanged. The font file
// is read through the bounded reader (a regular file of at most
// kReadMaxAsset bytes) and handed to the atlas; null, as for a missing file,
// when it cannot be read.
ImFont* AddFontFromFileTTF(const char* path, float size, const ImFontConfig& config, const ImWchar* ranges,
                           float density);
ImFont* AddFontDefault(float size, float density);
// Sets the global font scale to 1 / density (density ≤ 0 counts as 1).
void SetRasterizerDensity(float density);

}  // namespace imcompat
