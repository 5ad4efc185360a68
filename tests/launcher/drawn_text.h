// What a headless frame drew, read back from the windows' draw lists: every
// glyph quad is matched to its character through the font atlas, with its
// colour and place. Spaces draw no glyph, so texts are compared without them.
// Also the mouse steps that hover and click a drawn label.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "launcher/shell/platform_theme.h"

struct DrawnGlyph {
  uint32_t c;
  ImU32 col;
  ImVec2 pos;  // top-left corner of the glyph quad
};

// One drawn text run per window that was drawn in the last frame, in the order
// its glyphs were added.
class DrawnText {
 public:
  // Reads the draw lists of the windows active in the frame that just ended.
  void read() {
    runs_.clear();
    std::map<std::pair<float, float>, uint32_t> by_uv;
    for (ImFont* font : ImGui::GetIO().Fonts->Fonts)
      for (const ImFontGlyph& g : font->Glyphs)
        if (g.Visible) by_uv[{g.U0, g.V0}] = g.Codepoint;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (ImGuiWindow* w : g.Windows) {
      if (!w->Active) continue;
      std::vector<DrawnGlyph> run;
      const ImVector<ImDrawVert>& v = w->DrawList->VtxBuffer;
      for (int i = 0; i + 3 < v.Size;) {
        auto it = by_uv.find({v[i].uv.x, v[i].uv.y});
        const bool quad = it != by_uv.end() && v[i + 1].uv.y == v[i].uv.y && v[i + 2].uv.x == v[i + 1].uv.x &&
                          v[i + 3].uv.x == v[i].uv.x && v[i + 3].uv.y == v[i + 2].uv.y && v[i + 1].uv.x > v[i].uv.x;
        if (!quad) {
          ++i;
          continue;
        }
        run.push_back({it->second, v[i].col, v[i].pos});
        i += 4;
      }
      if (!run.empty()) runs_.push_back(std::move(run));
    }
  }

  // Glyphs of the n-th (0-based) place where `text` was drawn; empty when not.
  std::vector<DrawnGlyph> find(const std::string& text, int nth = 0) const {
    const std::vector<uint32_t> want = codepoints(text);
    if (want.empty()) return {};
    int seen = 0;
    for (const auto& run : runs_)
      for (size_t i = 0; i + want.size() <= run.size(); ++i) {
        bool same = true;
        for (size_t k = 0; k < want.size() && same; ++k) same = run[i + k].c == want[k];
        if (same && seen++ == nth) return {run.begin() + long(i), run.begin() + long(i + want.size())};
      }
    return {};
  }
  bool has(const std::string& text) const { return !find(text).empty(); }
  int count(const std::string& text) const {
    int n = 0;
    while (!find(text, n).empty()) ++n;
    return n;
  }
  // The colour every glyph of the first occurrence was drawn in (0 when the
  // text is missing or its glyphs differ).
  ImU32 colour(const std::string& text, int nth = 0) const {
    const auto glyphs = find(text, nth);
    if (glyphs.empty()) return 0;
    for (const DrawnGlyph& g : glyphs)
      if (g.col != glyphs[0].col) return 0;
    return glyphs[0].col;
  }
  // A point inside the first glyph of the n-th occurrence.
  ImVec2 at(const std::string& text, int nth = 0) const {
    const auto glyphs = find(text, nth);
    return glyphs.empty() ? ImVec2(-1, -1) : ImVec2(glyphs[0].pos.x + 2, glyphs[0].pos.y + 4);
  }

  // Every run read, as drawn.
  const std::vector<std::vector<DrawnGlyph>>& runs() const { return runs_; }

  static ImU32 u32(const LauncherColor& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

 private:
  static std::vector<uint32_t> codepoints(const std::string& text) {
    std::vector<uint32_t> out;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ImFont* font = atlas->Fonts.empty() ? nullptr : atlas->Fonts[0];
    for (const char* p = text.c_str(); *p;) {
      unsigned int c = 0;
      p += ImTextCharFromUtf8(&c, p, nullptr);
      // A character no font has is drawn as the fallback glyph.
      bool known = false;
      for (ImFont* f : atlas->Fonts) known = known || f->FindGlyphNoFallback(ImWchar(c)) != nullptr;
      if (!known && font && font->FallbackGlyph) c = font->FallbackGlyph->Codepoint;
      if (c != ' ') out.push_back(c);
    }
    return out;
  }
  std::vector<std::vector<DrawnGlyph>> runs_;
};

// Frames of one body drawn in the headless window, with the mouse.
class MouseFrames {
 public:
  explicit MouseFrames(std::function<void()> frame) : frame_(std::move(frame)) {}
  void move(ImVec2 p, int frames = 1) {
    ImGui::GetIO().MousePos = p;
    for (int i = 0; i < frames; ++i) frame_();
  }
  void click(ImVec2 p) {
    ImGuiIO& io = ImGui::GetIO();
    move(p);
    io.MouseDown[0] = true;
    frame_();
    io.MouseDown[0] = false;
    frame_();
    move(ImVec2(-1, -1));
  }
  // Rests the mouse at p past the hover delay; the last frame shows the tooltip.
  void hover(ImVec2 p) { move(p, 45); }

 private:
  std::function<void()> frame_;
};
