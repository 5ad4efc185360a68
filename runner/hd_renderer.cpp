// OpenGL high-definition renderer: five integer textures that persist between
// frames (rows, spans, tile rows, colour tables, operator masks), uploaded by
// per-row difference against CPU staging copies, and one GLSL 1.30 fragment
// program that composes every output pixel from them.
#include "runner/hd_renderer.h"

#include <SDL_opengl.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/present.h"
#include "runner/session.h"
#include "runner/video.h"
#include "runtime/host_file.h"
#include "runtime/vdp_render.h"

namespace {

// ---------------------------------------------------------------------------
// GL entry points, loaded by name through SDL.

struct HdGl {
  // Every pointer here is filled by name and byte offset at creation. The ones before the timer
  // queries are non-null once creation succeeds. The timer entries may stay null, so they are
  // called only while the timestamps flag is set.
  const GLubyte*(APIENTRY* GetString)(GLenum);
  void(APIENTRY* GetIntegerv)(GLenum, GLint*);
  void(APIENTRY* GetBooleanv)(GLenum, GLboolean*);
  GLboolean(APIENTRY* IsEnabled)(GLenum);
  GLenum(APIENTRY* GetError)();
  void(APIENTRY* Enable)(GLenum);
  void(APIENTRY* Disable)(GLenum);
  void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei);
  void(APIENTRY* Scissor)(GLint, GLint, GLsizei, GLsizei);
  void(APIENTRY* ColorMask)(GLboolean, GLboolean, GLboolean, GLboolean);
  void(APIENTRY* PixelStorei)(GLenum, GLint);
  void(APIENTRY* ActiveTexture)(GLenum);
  void(APIENTRY* GenTextures)(GLsizei, GLuint*);
  void(APIENTRY* DeleteTextures)(GLsizei, const GLuint*);
  void(APIENTRY* BindTexture)(GLenum, GLuint);
  void(APIENTRY* TexParameteri)(GLenum, GLenum, GLint);
  void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
  void(APIENTRY* TexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
  GLuint(APIENTRY* CreateShader)(GLenum);
  void(APIENTRY* ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
  void(APIENTRY* CompileShader)(GLuint);
  void(APIENTRY* GetShaderiv)(GLuint, GLenum, GLint*);
  void(APIENTRY* GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void(APIENTRY* DeleteShader)(GLuint);
  GLuint(APIENTRY* CreateProgram)();
  void(APIENTRY* AttachShader)(GLuint, GLuint);
  void(APIENTRY* LinkProgram)(GLuint);
  void(APIENTRY* BindFragDataLocation)(GLuint, GLuint, const GLchar*);
  void(APIENTRY* GetProgramiv)(GLuint, GLenum, GLint*);
  void(APIENTRY* GetProgramInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void(APIENTRY* UseProgram)(GLuint);
  void(APIENTRY* DeleteProgram)(GLuint);
  GLint(APIENTRY* GetUniformLocation)(GLuint, const GLchar*);
  void(APIENTRY* Uniform1i)(GLint, GLint);
  void(APIENTRY* Uniform2i)(GLint, GLint, GLint);
  void(APIENTRY* GenVertexArrays)(GLsizei, GLuint*);
  void(APIENTRY* DeleteVertexArrays)(GLsizei, const GLuint*);
  void(APIENTRY* BindVertexArray)(GLuint);
  void(APIENTRY* BindBuffer)(GLenum, GLuint);
  void(APIENTRY* DrawArrays)(GLenum, GLint, GLsizei);
  // Optional: timer queries.
  void(APIENTRY* GenQueries)(GLsizei, GLuint*);
  void(APIENTRY* DeleteQueries)(GLsizei, const GLuint*);
  void(APIENTRY* QueryCounter)(GLuint, GLenum);
  void(APIENTRY* GetQueryObjectiv)(GLuint, GLenum, GLint*);
  void(APIENTRY* GetQueryObjectui64v)(GLuint, GLenum, GLuint64*);
};

// Pairs an exported GL name with the byte offset of its pointer in HdGl, so one loop can fill the
// whole struct without a line per function.
struct GlName {
  const char* name;
  size_t offset;
};
// The field name doubles as the GL name: HD_GL(Enable) yields "glEnable" and the offset of Enable,
// so a field must be spelled exactly like its function without the prefix.
#define HD_GL(n) {"gl" #n, offsetof(HdGl, n)}
// A driver that lacks one of these makes creation give up, and the caller stays with native
// presentation.
constexpr GlName kGlRequired[] = {
    HD_GL(GetString),        HD_GL(GetIntegerv),      HD_GL(GetBooleanv),     HD_GL(IsEnabled),
    HD_GL(GetError),         HD_GL(Enable),           HD_GL(Disable),         HD_GL(Viewport),
    HD_GL(Scissor),          HD_GL(ColorMask),        HD_GL(PixelStorei),     HD_GL(ActiveTexture),
    HD_GL(GenTextures),      HD_GL(DeleteTextures),   HD_GL(BindTexture),     HD_GL(TexParameteri),
    HD_GL(TexImage2D),       HD_GL(TexSubImage2D),    HD_GL(CreateShader),    HD_GL(ShaderSource),
    HD_GL(CompileShader),    HD_GL(GetShaderiv),      HD_GL(GetShaderInfoLog), HD_GL(DeleteShader),
    HD_GL(CreateProgram),    HD_GL(AttachShader),     HD_GL(LinkProgram),     HD_GL(BindFragDataLocation),
    HD_GL(GetProgramiv),     HD_GL(GetProgramInfoLog), HD_GL(UseProgram),     HD_GL(DeleteProgram),
    HD_GL(GetUniformLocation), HD_GL(Uniform1i),      HD_GL(Uniform2i),       HD_GL(GenVertexArrays),
    HD_GL(DeleteVertexArrays), HD_GL(BindVertexArray), HD_GL(BindBuffer),     HD_GL(DrawArrays),
};
// Loading these may fail without harm to drawing; timing is switched on only when all five were
// found.
constexpr GlName kGlOptional[] = {
    HD_GL(GenQueries), HD_GL(DeleteQueries), HD_GL(QueryCounter), HD_GL(GetQueryObjectiv), HD_GL(GetQueryObjectui64v),
};
#undef HD_GL
// Guards against a pointer being added to HdGl but not listed here: it would stay null after
// creation and crash at its first call. Adding a required entry means raising this number too.
static_assert(sizeof kGlRequired / sizeof kGlRequired[0] == 40);

// ---------------------------------------------------------------------------
// Records

enum : int { kTexRows = 0, kTexSpans = 1, kTexPatterns = 2, kTexPalettes = 3, kTexOperators = 4, kTexCount = 5 };
// Indexed by the kTex constants, so the order must follow that enum. The same index is also the
// texture unit the sampler is set to read from.
constexpr const char* kSamplerNames[kTexCount] = {"rows_tex", "spans_tex", "patterns_tex", "palettes_tex",
                                                   "operators_tex"};

// A GL texture together with a CPU copy of its contents. Uploads are decided by comparing new data
// with the staging copy, so the two must change together: whatever is written to staging has to be
// sent as well, or later frames will wrongly see no difference.
struct HdTexture {
  GLuint id;
  uint32_t* staging;
  uint32_t width, height, components;
};

// Has to be a power of two, because the slot is picked by masking the render counter with this
// value minus one.
constexpr int kQuerySlots = 8;
// Once this many samples are stored, later ones still count in the totals but get no record of
// their own.
constexpr uint32_t kTimingRecords = 4096;
// The flag sits directly behind the 512 words, at byte 2048, so 2049 bytes decide whether two
// tables are equal.
constexpr size_t kColourTableBytes = 512 * 4 + 1;  // words and the flag byte
// Upper bound for the output picture at four bytes per pixel, which is 512 MiB.
constexpr uint32_t kTargetByteLimit = 0x20000000u;
// Counts 32-bit words, not bytes, so one texture may take 64 MiB of staging memory and as much
// again on the GPU.
constexpr uint64_t kTextureWordLimit = 16777216;

struct HdTiming {
  uint64_t serial, upload_ns, draw_ns, upload_bytes, cpu_ticks;
  uint32_t scale, width, height;
};

// GL state saved around every use of the context.
struct HdSavedState {
  // GetIntegerv returns names as signed integers; state_end casts them back when it binds them
  // again.
  GLint program, active_texture, vertex_array, unpack_buffer;
  GLint viewport[4], scissor[4];
  GLboolean colour_mask[4];
  GLboolean enabled[8];
  GLint unpack[6];
  GLint textures[kTexCount];
};
// All of these are off during the draw. Blending, scissoring, dithering or sRGB conversion would
// alter or clip the exact colours the shader writes.
constexpr GLenum kSavedEnables[8] = {GL_BLEND,      GL_SCISSOR_TEST, GL_DEPTH_TEST,          GL_STENCIL_TEST,
                                     GL_CULL_FACE,  GL_DITHER,       GL_FRAMEBUFFER_SRGB,    GL_RASTERIZER_DISCARD};
// Alignment must stay first: state_begin sets entry 0 to 1 and clears entries 1 to 5 in a loop.
constexpr GLenum kUnpackParams[6] = {GL_UNPACK_ALIGNMENT,   GL_UNPACK_ROW_LENGTH,  GL_UNPACK_SKIP_PIXELS,
                                     GL_UNPACK_SKIP_ROWS,   GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST};

}  // namespace

struct HdGpu {
  SDL_Renderer* renderer;
  // The context the GL names below belong to. Rendering and deletion are allowed only while it is
  // the current one.
  SDL_GLContext context;
  // Owned by this record. Callers receive the pointer to draw from but must not destroy it, and it
  // can be replaced when the requested size changes.
  SDL_Texture* target;
  HdGl gl;
  GLuint program;
  GLuint vertex_array;
  GLint sampler_loc[kTexCount];
  GLint native_size_loc, output_size_loc;
  // Timer queries: per slot upload start, draw start, draw end.
  GLuint queries[kQuerySlots][3];
  // Set after a successful timed render and cleared once its three timestamps are read; a slot
  // still pending is not reused for a new measurement.
  uint8_t pending[kQuerySlots];
  uint32_t render_counter;
  uint64_t slot_serial[kQuerySlots], slot_bytes[kQuerySlots], slot_ticks[kQuerySlots];
  uint32_t slot_scale[kQuerySlots], slot_width[kQuerySlots], slot_height[kQuerySlots];
  HdTexture tex[kTexCount];
  uint32_t max_texture;
  uint32_t out_w, out_h;  // allocated
  uint32_t req_w, req_h;  // requested
  // Sticky: nothing clears it within the life of the record. A new attempt needs the record
  // destroyed and created again.
  int failed;
  int timestamps;
  // These fields with last_serial and last_table identify the picture now in the target. They let
  // a repeated call for the same frame return it without any GL work.
  int last_valid, last_applies;
  uint64_t last_serial;
  // The 2049 compared bytes rounded up to whole words.
  uint8_t last_table[2052];
  // One flag per slot telling that it has been uploaded at least once, so a first use is sent even
  // if its value equals the zero fill of the staging copy.
  uint8_t pattern_resident[kHdPatternSlots];
  uint8_t palette_resident[kHdPaletteSlots];
  // Lifetime totals, printed when the record is destroyed. source_bytes covers tile rows and
  // colour tables, job_bytes the per-frame textures, and upload_bytes is their sum.
  uint64_t renders, upload_bytes, source_bytes, job_bytes, gpu_samples, gpu_upload_ns, gpu_draw_ns, cpu_ticks;
  uint64_t target_bytes;
  HdTiming* timings;
  uint32_t timing_count;
  // Room for one saved state only, so state_begin and state_end must be paired and cannot be
  // nested.
  HdSavedState saved;
  uint64_t render_upload_bytes;  // of the render in progress
};

namespace {

// ---------------------------------------------------------------------------
// Shaders

constexpr const char* kVertexShader = R"(#version 130
void main() {
  int i = gl_VertexID;
  vec2 p = vec2(float((i << 1) & 2), float(i & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Row words: r0 = width, left, drawn, backdrop; r1 = fill, shadow/highlight,
// plane-B diagnostic, plane-B origin; r2 = plane mask, palette slot, A first,
// A count; r3 = B first, B count, sprite first, sprite count; r4 = operator
// offset, display enabled.
constexpr const char* kFragmentShader = R"(#version 130
uniform usampler2D rows_tex;
uniform usampler2D spans_tex;
uniform usampler2D patterns_tex;
uniform usampler2D palettes_tex;
uniform usampler2D operators_tex;
uniform ivec2 native_size;
uniform ivec2 output_size;
out vec4 result;

uvec4 row_at(int n) { return texelFetch(rows_tex, ivec2(n & 1023, n >> 10), 0); }
uvec4 span_at(int n) { return texelFetch(spans_tex, ivec2(n & 1023, n >> 10), 0); }
uint pattern_at(uint n) { return texelFetch(patterns_tex, ivec2(int(n & 1023u), int(n >> 10u)), 0).r; }
uint ops_at(int n) { return texelFetch(operators_tex, ivec2(n & 1023, n >> 10), 0).r; }

// Number of spans in [first, first + count) whose x <= x.
int upper_bound(int first, int count, int x) {
  int lo = 0;
  int hi = count;
  for (int i = 0; i < 20 && lo < hi; ++i) {
    int mid = (lo + hi) >> 1;
    if (int(span_at(first + mid).x) <= x) lo = mid + 1; else hi = mid;
  }
  return lo;
}

// Colour index | priority << 8 | 1 << 9 for an opaque pixel, else 0.
uint sample_span(uvec4 sp, int x, bool sprite) {
  int k = x - int(sp.x);
  if (k < 0 || k >= int(sp.z & 255u)) return 0u;
  if (sprite && ((sp.w >> uint(16 + k)) & 1u) == 0u) return 0u;
  int q = int((sp.z >> 8u) & 255u) + k;
  if ((sp.z & 0x10000u) != 0u) q = q ^ 7;
  if (q > 7) return 0u;
  uint colour = (pattern_at(sp.y) >> uint(28 - 4 * q)) & 15u;
  if (colour == 0u) return 0u;
  return ((sp.w & 255u) + colour) | (sp.w & 256u) | 512u;
}

void main() {
  ivec2 fc = ivec2(gl_FragCoord.xy);
  int x = fc.x * native_size.x / output_size.x;
  int y = fc.y * native_size.y / output_size.y;
  int rb = y * 5;
  uvec4 r0 = row_at(rb);
  uvec4 r1 = row_at(rb + 1);
  uvec4 r2 = row_at(rb + 2);
  uvec4 r3 = row_at(rb + 3);
  uvec4 r4 = row_at(rb + 4);
  uint c = r1.x;
  int left = int(r0.y);
  if (x >= left && x - left < int(r0.z)) {
    c = r0.w;
    if (r4.y != 0u) {
      uint s = 0u;
      int sf = int(r3.z);
      int n = upper_bound(sf, int(r3.w), x);
      for (int i = 0; i < 15 && n > 0; ++i) {
        n = n - 1;
        uvec4 sp = span_at(sf + n);
        if (x - int(sp.x) > 7) break;
        s = sample_span(sp, x, true);
        if (s != 0u) break;
      }
      uint a = 0u;
      int na = upper_bound(int(r2.z), int(r2.w), x);
      if (na > 0) a = sample_span(span_at(int(r2.z) + na - 1), x, false);
      uint b = 0u;
      int nb = upper_bound(int(r3.x), int(r3.y), x);
      if (nb > 0) b = sample_span(span_at(int(r3.x) + nb - 1), x, false);
      bool high = true;
      if ((s & 256u) != 0u) c = s & 255u;
      else if ((a & 256u) != 0u) c = a & 255u;
      else if ((b & 256u) != 0u) c = b & 255u;
      else {
        high = false;
        if (s != 0u) c = s & 255u;
        else if (a != 0u) c = a & 255u;
        else if (b != 0u) c = b & 255u;
      }
      if (r1.y != 0u && c < 64u) {
        bool shadowed = !high;
        bool highlighted = false;
        uint ow = ops_at(int(r4.x) + (x >> 3));
        if (((ow >> uint(x & 7)) & 1u) != 0u) shadowed = true;
        if (((ow >> uint(8 + (x & 7))) & 1u) != 0u) {
          if (shadowed) shadowed = false; else highlighted = true;
        }
        if (highlighted) c += 128u;
        else if (shadowed) c += 64u;
      }
      if (r1.z != 0u && c < 193u && ((uint(x) - r1.w) & r2.x) == 0u) c = (c & 63u) + 64u;
    }
  }
  uint argb = texelFetch(palettes_tex, ivec2(int(c), int(r2.y)), 0).r;
  result = vec4(float((argb >> 16u) & 255u), float((argb >> 8u) & 255u), float(argb & 255u),
                float(argb >> 24u)) / 255.0;
}
)";

// ---------------------------------------------------------------------------
// GL state

void state_begin(HdGpu* g) {
  // SDL's renderer shares this context and remembers what it last set. Everything the HD pass
  // touches is therefore recorded here and put back by state_end; a change left behind would show
  // up as errors in SDL's own drawing. A new GL setting used in the pass needs a matching entry in
  // both functions.
  HdGl& gl = g->gl;
  HdSavedState& s = g->saved;
  gl.GetIntegerv(GL_CURRENT_PROGRAM, &s.program);
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &s.active_texture);
  gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertex_array);
  gl.GetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &s.unpack_buffer);
  gl.GetIntegerv(GL_VIEWPORT, s.viewport);
  gl.GetIntegerv(GL_SCISSOR_BOX, s.scissor);
  gl.GetBooleanv(GL_COLOR_WRITEMASK, s.colour_mask);
  for (int i = 0; i < 8; ++i) {
    s.enabled[i] = gl.IsEnabled(kSavedEnables[i]);
    gl.Disable(kSavedEnables[i]);
  }
  for (int i = 0; i < 6; ++i) gl.GetIntegerv(kUnpackParams[i], &s.unpack[i]);
  // Reading a binding needs its unit to be active, so this walks through the units and then
  // returns to the one that was active. Creation has checked that at least five units exist.
  for (int i = 0; i < kTexCount; ++i) {
    gl.ActiveTexture(GLenum(GL_TEXTURE0 + i));
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &s.textures[i]);
  }
  gl.ActiveTexture(GLenum(s.active_texture));
  // With an unpack buffer bound, GL would take the staging pointers given to the texture uploads
  // as offsets into that buffer.
  gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  // Staging rows are tightly packed. Any leftover row length, skip or byte swap would make GL read
  // the wrong words.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int i = 1; i < 6; ++i) gl.PixelStorei(kUnpackParams[i], 0);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Counterpart of state_begin, run after success and failure alike. The framebuffer is not part of
// this state; it is switched and restored through SDL_SetRenderTarget.
void state_end(HdGpu* g) {
  HdGl& gl = g->gl;
  const HdSavedState& s = g->saved;
  gl.UseProgram(GLuint(s.program));
  gl.BindVertexArray(GLuint(s.vertex_array));
  gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(s.unpack_buffer));
  for (int i = 0; i < 6; ++i) gl.PixelStorei(kUnpackParams[i], s.unpack[i]);
  // Bindings belong to units, so each unit is made active for its own restore, and only afterwards
  // is the original active unit selected.
  for (int i = 0; i < kTexCount; ++i) {
    gl.ActiveTexture(GLenum(GL_TEXTURE0 + i));
    gl.BindTexture(GL_TEXTURE_2D, GLuint(s.textures[i]));
  }
  gl.ActiveTexture(GLenum(s.active_texture));
  gl.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  gl.Scissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
  gl.ColorMask(s.colour_mask[0], s.colour_mask[1], s.colour_mask[2], s.colour_mask[3]);
  for (int i = 0; i < 8; ++i) {
    if (s.enabled[i])
      gl.Enable(kSavedEnables[i]);
    else
      gl.Disable(kSavedEnables[i]);
  }
}

// Returns the shader name, or 0 after printing the driver's log. A failed shader object is deleted
// here, so the caller has nothing to clean up for a 0.
GLuint compile_shader(HdGpu* g, GLenum type, const char* source) {
  HdGl& gl = g->gl;
  const GLuint sh = gl.CreateShader(type);
  if (!sh) return 0;
  gl.ShaderSource(sh, 1, &source, nullptr);
  gl.CompileShader(sh);
  GLint ok = 0;
  gl.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zero-filled and passed with one byte less than its size, so the text stays terminated even
    // if the driver writes nothing or fills the buffer.
    char log[2048] = {};
    GLsizei n = 0;
    gl.GetShaderInfoLog(sh, sizeof log - 1, &n, log);
    std::fprintf(stderr, "[HD_GPU] shader failed: %s\n", log);
    gl.DeleteShader(sh);
    return 0;
  }
  return sh;
}

// ---------------------------------------------------------------------------
// Textures

bool is_source_texture(int unit) { return unit == kTexPatterns || unit == kTexPalettes; }

// Adds to the lifetime totals and to the counter of the render in progress, which later becomes
// the byte figure of that render's timing sample.
void count_upload(HdGpu* g, int unit, uint64_t bytes) {
  g->upload_bytes += bytes;
  g->render_upload_bytes += bytes;
  if (is_source_texture(unit))
    g->source_bytes += bytes;
  else
    g->job_bytes += bytes;
}

// Leaves the unit active, so the texture call that follows acts on this texture.
void bind_unit(HdGpu* g, int unit) {
  g->gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
  g->gl.BindTexture(GL_TEXTURE_2D, g->tex[unit].id);
}

// Both formats are unsigned integer formats, so the shader reads the stored words bit for bit
// through usampler2D. The pixel format must be the matching _INTEGER kind, or GL rejects the
// upload.
GLenum internal_format(uint32_t components) { return components == 4 ? GL_RGBA32UI : GL_R32UI; }
GLenum pixel_format(uint32_t components) { return components == 4 ? GL_RGBA_INTEGER : GL_RED_INTEGER; }

// Makes sure the unit has room for the given number of texels, laid out in rows of the given
// width. Storage grows but does not shrink while width and components stay the same. Returns false
// when a limit is exceeded or memory runs out, leaving the previous storage in place.
bool texture_storage(HdGpu* g, int unit, uint64_t texels, uint32_t components, uint32_t width) {
  HdTexture& t = g->tex[unit];
  if (width == 0) width = 1024;
  uint64_t height = 1;
  if (texels > width) {
    // Heights go up in powers of two so that small changes in frame content seldom force a
    // reallocation. A 480-row frame needs 480 x 5 = 2400 row texels; at width 1024 the height goes
    // from 2 (2048 texels) to 4.
    height = 2;
    while (height * width < texels) height *= 2;
    if (height > g->max_texture || width > g->max_texture || uint64_t(components) * width * height > kTextureWordLimit)
      return false;
  } else if (width > g->max_texture) {
    return false;
  }
  if (t.staging && t.width == width && t.components == components && t.height >= height) return true;
  const size_t words = size_t(components) * width * size_t(height);
  // Zeroed memory that is also sent in full below, so staging and texture agree from the start.
  // The old contents are dropped. The per-slot resident flags survive that because the two source
  // textures are requested with constant sizes and so are allocated once.
  uint32_t* staging = static_cast<uint32_t*>(std::calloc(words, sizeof(uint32_t)));
  if (!staging) return false;
  std::free(t.staging);
  t.staging = staging;
  t.width = width;
  t.height = uint32_t(height);
  t.components = components;
  HdGl& gl = g->gl;
  bind_unit(g, unit);
  // Integer textures cannot be filtered: with the default minification filter the texture would
  // count as incomplete and texelFetch would not return its data.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(internal_format(components)), GLsizei(width), GLsizei(height), 0,
                pixel_format(components), GL_UNSIGNED_INT, staging);
  count_upload(g, unit, uint64_t(words) * 4);
  return true;
}

// Sends whole texture rows from staging, which must already hold the new words. The rows are rows
// of the texture, not output lines of the picture.
void upload_range(HdGpu* g, int unit, uint32_t first_row, uint32_t rows) {
  HdTexture& t = g->tex[unit];
  const size_t row_words = size_t(t.width) * t.components;
  bind_unit(g, unit);
  g->gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(first_row), GLsizei(t.width), GLsizei(rows),
                      pixel_format(t.components), GL_UNSIGNED_INT, t.staging + first_row * row_words);
  count_upload(g, unit, uint64_t(rows) * row_words * 4);
}

// Takes a count in words, not texels, and uploads only texture rows that differ from the last
// frame. An unchanged picture therefore costs comparisons but no transfer, and a count of zero
// uploads no differences.
bool upload_jobs(HdGpu* g, int unit, const uint32_t* words, uint64_t count, uint32_t components) {
  if (!texture_storage(g, unit, (count + components - 1) / components, components, 1024)) return false;
  HdTexture& t = g->tex[unit];
  const uint64_t row_words = uint64_t(t.width) * components;
  // The last row may be partial: 224 lines x 20 words are 4480 words, so at 4096 words per texture
  // row there are two rows and the second compares only 384 words. Whatever lies behind them in
  // staging is older data, which the shader does not reach because the row records bound its
  // reads.
  const uint64_t rows = (count + row_words - 1) / row_words;
  // Start of the current run of changed rows, or -1 outside a run. Neighbouring changes are
  // joined: if rows 3, 4 and 5 differ, row 6 triggers one upload of three rows.
  int64_t run = -1;
  for (uint64_t r = 0; r < rows; ++r) {
    const uint64_t at = r * row_words;
    const uint64_t n = count - at < row_words ? count - at : row_words;
    if (std::memcmp(t.staging + at, words + at, n * 4) != 0) {
      std::memcpy(t.staging + at, words + at, n * 4);
      if (run < 0) run = int64_t(r);
    } else if (run >= 0) {
      upload_range(g, unit, uint32_t(run), uint32_t(r - uint64_t(run)));
      run = -1;
    }
  }
  // A run that reaches the last row has no unchanged row after it to trigger the upload.
  if (run >= 0) upload_range(g, unit, uint32_t(run), uint32_t(rows - uint64_t(run)));
  return true;
}

// Same joining of neighbours as in upload_jobs, but driven by flags, since the slots a frame lists
// can touch the rows in any order.
void upload_dirty_rows(HdGpu* g, int unit, const uint8_t* dirty, uint32_t rows) {
  uint32_t r = 0;
  while (r < rows) {
    if (!dirty[r]) {
      ++r;
      continue;
    }
    const uint32_t first = r;
    while (r < rows && dirty[r]) ++r;
    upload_range(g, unit, first, r - first);
  }
}

// Brings the GPU copies of tile rows and colour tables up to date for the slots this frame lists.
// Slots not listed keep what they had and are compared again when a later frame lists them.
bool upload_sources(HdGpu* g, const HdFrameView* f, const uint32_t* colour_table) {
  if (!texture_storage(g, kTexPatterns, kHdPatternSlots, 1, 1024)) return false;
  if (!texture_storage(g, kTexPalettes, uint64_t(kHdPaletteSlots) * kHdPaletteWords, 1, 256)) return false;
  HdTexture& pt = g->tex[kTexPatterns];
  HdTexture& lt = g->tex[kTexPalettes];
  // One flag per texture row, not per slot: 65536 slots at 1024 per row give 64 flags, so a single
  // new tile row sends its whole row of 1024 words.
  uint8_t pattern_dirty[kHdPatternSlots / 1024] = {};
  uint8_t palette_dirty[kHdPaletteSlots] = {};
  const uint32_t pattern_count = f->pattern_count < kHdPatternSlots ? f->pattern_count : kHdPatternSlots;
  for (uint32_t i = 0; i < pattern_count; ++i) {
    const uint32_t slot = f->pattern_list[i];
    // The lists come from the frame record and index both staging and the flags, so an
    // out-of-range slot ends the render. The caller then marks the renderer as failed.
    if (slot >= kHdPatternSlots) return false;
    const uint32_t key = f->pattern_keys[slot];
    if (!g->pattern_resident[slot] || pt.staging[slot] != key) {
      pt.staging[slot] = key;
      g->pattern_resident[slot] = 1;
      pattern_dirty[slot / 1024] = 1;
    }
  }
  // The colour remap is done on the CPU while filling the palette texture, so the shader needs no
  // second lookup. Switching the remap on, off or to other colours simply makes the listed rows
  // differ from staging, and the comparison below sends them again.
  const bool applies = hd_colour_table_applies(colour_table);
  const uint32_t palette_count = f->palette_count < kHdPaletteSlots ? f->palette_count : kHdPaletteSlots;
  uint32_t mapped[kHdPaletteWords];
  for (uint32_t i = 0; i < palette_count; ++i) {
    const uint32_t slot = f->palette_list[i];
    if (slot >= kHdPaletteSlots) return false;
    const uint32_t* table = f->palettes[slot];
    if (applies) {
      for (int k = 0; k < kHdPaletteWords; ++k) mapped[k] = hd_colour_table_map(colour_table, table[k]);
      table = mapped;
    }
    uint32_t* row = lt.staging + size_t(slot) * kHdPaletteWords;
    if (!g->palette_resident[slot] || std::memcmp(row, table, sizeof mapped) != 0) {
      std::memcpy(row, table, sizeof mapped);
      g->palette_resident[slot] = 1;
      palette_dirty[slot] = 1;
    }
  }
  upload_dirty_rows(g, kTexPatterns, pattern_dirty, sizeof pattern_dirty);
  upload_dirty_rows(g, kTexPalettes, palette_dirty, sizeof palette_dirty);
  return true;
}

// ---------------------------------------------------------------------------
// Timer queries

void collect_query(HdGpu* g, int slot) {
  // Does not wait for the GPU: if the last timestamp has not arrived, the slot stays pending and
  // the function returns. The draw-end query is issued last, so its result is the one to ask for.
  if (!g->pending[slot]) return;
  HdGl& gl = g->gl;
  GLint available = 0;
  gl.GetQueryObjectiv(g->queries[slot][2], GL_QUERY_RESULT_AVAILABLE, &available);
  if (!available) return;
  GLuint64 t[3] = {};
  for (int i = 0; i < 3; ++i) gl.GetQueryObjectui64v(g->queries[slot][i], GL_QUERY_RESULT, &t[i]);
  g->pending[slot] = 0;
  // Timestamps that run backwards would wrap to huge durations in the unsigned subtraction. Such a
  // sample is dropped, though its slot is already free again.
  if (!(t[0] <= t[1] && t[1] <= t[2])) return;
  g->gpu_upload_ns += t[1] - t[0];
  g->gpu_draw_ns += t[2] - t[1];
  g->gpu_samples += 1;
  if (g->timings && g->timing_count < kTimingRecords) {
    g->timings[g->timing_count++] = HdTiming{g->slot_serial[slot], t[1] - t[0],           t[2] - t[1],
                                             g->slot_bytes[slot],  g->slot_ticks[slot],   g->slot_scale[slot],
                                             g->slot_width[slot],  g->slot_height[slot]};
  }
}

// ---------------------------------------------------------------------------
// Render target

bool ensure_target(HdGpu* g, uint32_t req_w, uint32_t req_h, uint32_t scale) {
  // Compares the requested size, not the allocated one. Otherwise a target that had to be reduced
  // would look wrong on every frame and be created again each time.
  if (g->target && req_w == g->req_w && req_h == g->req_h) return true;
  uint32_t w, h;
  hd_target_size(req_w, req_h, g->max_texture, &w, &h);
  SDL_Texture* t = nullptr;
  // If SDL refuses the size, both sides are halved, rounding up, until creation works or 1 x 1
  // fails too. A smaller target still shows the whole picture, because the shader maps pixels by
  // the ratio of native to output size.
  for (;;) {
    t = SDL_CreateTexture(g->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, int(w), int(h));
    if (t || (w == 1 && h == 1)) break;
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  if (!t) return false;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  // The old target goes only after the new one exists, so a failure above leaves the record
  // consistent.
  if (g->target) SDL_DestroyTexture(g->target);
  g->target = t;
  g->req_w = req_w;
  g->req_h = req_h;
  g->out_w = w;
  g->out_h = h;
  g->target_bytes = uint64_t(w) * h * 4;
  // The new texture holds no picture yet; without this, the same frame at a new size would be
  // taken as already drawn.
  g->last_valid = 0;
  std::fprintf(stderr, "[HD_GPU] target requested=%ux%u allocated=%ux%u scale=%u bytes=%llu admitted=%s\n", req_w,
               req_h, w, h, scale, (unsigned long long)g->target_bytes,
               (w == req_w && h == req_h) ? "full" : "reduced");
  return true;
}

// Frees memory only. GL objects and the SDL target must be gone already, or never have been
// created, as on the early exits of creation.
void free_record(HdGpu* g) {
  for (HdTexture& t : g->tex) std::free(t.staging);
  std::free(g->timings);
  std::free(g);
}

}  // namespace

// Halves both sides together, rounding up, which roughly keeps the aspect ratio. Example: 320 x
// 224 at scale 64 asks for 20480 x 14336; with a texture limit of 16384 one step gives 10240 x
// 7168, about 294 million bytes, which is under the byte limit.
void hd_target_size(uint32_t req_w, uint32_t req_h, uint32_t max_texture, uint32_t* w, uint32_t* h) {
  uint32_t tw = req_w < 1 ? 1 : req_w, th = req_h < 1 ? 1 : req_h;
  // The area is computed in 64 bits because the product times four can exceed 32 bits. The last
  // condition ends the loop at 1 x 1, where halving with rounding up no longer shrinks anything.
  while (((tw > th ? tw : th) > max_texture || uint64_t(tw) * th * 4 > kTargetByteLimit) && (tw > 1 || th > 1)) {
    tw = (tw + 1) / 2;
    th = (th + 1) / 2;
  }
  *w = tw;
  *h = th;
}

// ---------------------------------------------------------------------------
// Colour table

int hd_colour_table_applies(const uint32_t* colour_table) {
  // A zero flag byte means the table is in force, any other value means it is not, and null counts
  // as no table. A non-null pointer must therefore cover 2049 bytes, not just the 512 words.
  return colour_table && reinterpret_cast<const uint8_t*>(colour_table)[512 * 4] == 0 ? 1 : 0;
}

// Turns each 8-bit channel back into a level and uses the three levels as one index, blue highest.
// Levels red 7, green 0, blue 1 give 64 + 0 + 7 = entry 71. Each level must be 0-7 for the index
// to stay within 512 entries. The incoming alpha is ignored; the result's alpha comes from the
// table.
uint32_t hd_colour_table_map(const uint32_t* colour_table, uint32_t argb) {
  const uint32_t r = duravur_dac_inverse8[(argb >> 16) & 0xFF];
  const uint32_t g = duravur_dac_inverse8[(argb >> 8) & 0xFF];
  const uint32_t b = duravur_dac_inverse8[argb & 0xFF];
  return colour_table[b << 6 | g << 3 | r];
}

// ---------------------------------------------------------------------------
// Creation and destruction

HdGpu* duravur_hd_gpu_create(SDL_Renderer* renderer, SDL_Texture* picture) {
  if (!renderer || !picture) return nullptr;
  // Binding works only on SDL renderers backed by GL, so this doubles as a test. It also makes the
  // renderer's context current, which the loading and queries below depend on.
  if (SDL_GL_BindTexture(picture, nullptr, nullptr) != 0) return nullptr;
  SDL_GL_UnbindTexture(picture);

  // Zeroed, so free_record can run at any later exit: pointers not yet set are null. No GL objects
  // exist before the shaders, so the exits up to there need nothing more.
  HdGpu* g = static_cast<HdGpu*>(std::calloc(1, sizeof(HdGpu)));
  if (!g) return nullptr;
  g->renderer = renderer;
  for (const GlName& n : kGlRequired) {
    void* p = SDL_GL_GetProcAddress(n.name);
    if (!p) {
      free_record(g);
      return nullptr;
    }
    // Copies the pointer's bytes into the field at that offset, which avoids a separate function
    // pointer cast for every signature.
    std::memcpy(reinterpret_cast<char*>(&g->gl) + n.offset, &p, sizeof p);
  }
  int optional_loaded = 0;
  for (const GlName& n : kGlOptional) {
    void* p = SDL_GL_GetProcAddress(n.name);
    if (p) ++optional_loaded;
    std::memcpy(reinterpret_cast<char*>(&g->gl) + n.offset, &p, sizeof p);
  }
  g->context = SDL_GL_GetCurrentContext();
  HdGl& gl = g->gl;

  const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  int major = 0, minor = 0;
  // The shaders use GLSL 1.30, which comes with OpenGL 3.0. OpenGL ES version strings begin with
  // text instead of a number, so the scan fails and they are refused as well.
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major < 3) {
    free_record(g);
    return nullptr;
  }
  GLint max_texture = 0, max_units = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &max_units);
  // 1024 is both the width of the widest data texture and the height of the palette texture, which
  // has one row per slot. Each of the five textures also needs its own unit.
  if (max_texture < 1024 || max_units < kTexCount) {
    free_record(g);
    return nullptr;
  }
  g->max_texture = uint32_t(max_texture);

  state_begin(g);
  const GLuint vs = compile_shader(g, GL_VERTEX_SHADER, kVertexShader);
  // Skipped when the vertex shader failed, so only the first failure is logged.
  const GLuint fs = vs ? compile_shader(g, GL_FRAGMENT_SHADER, kFragmentShader) : 0;
  if (vs && fs) {
    GLuint prog = gl.CreateProgram();
    if (prog) {
      gl.AttachShader(prog, vs);
      gl.AttachShader(prog, fs);
      // Takes effect at the next link, so it has to come before LinkProgram.
      gl.BindFragDataLocation(prog, 0, "result");
      gl.LinkProgram(prog);
      GLint ok = 0;
      gl.GetProgramiv(prog, GL_LINK_STATUS, &ok);
      if (!ok) {
        char log[2048] = {};
        GLsizei n = 0;
        gl.GetProgramInfoLog(prog, sizeof log - 1, &n, log);
        std::fprintf(stderr, "[HD_GPU] link failed: %s\n", log);
        gl.DeleteProgram(prog);
        prog = 0;
      }
    }
    g->program = prog;
  }
  // Deletion is deferred for shaders attached to a live program; they go away with it, so nothing
  // needs to remember their names.
  if (vs) gl.DeleteShader(vs);
  if (fs) gl.DeleteShader(fs);
  if (g->program) {
    for (int i = 0; i < kTexCount; ++i) {
      // Only the names are created here. Storage follows in texture_storage during the first
      // render, when the sizes are known.
      gl.GenTextures(1, &g->tex[i].id);
      g->sampler_loc[i] = gl.GetUniformLocation(g->program, kSamplerNames[i]);
    }
    g->native_size_loc = gl.GetUniformLocation(g->program, "native_size");
    g->output_size_loc = gl.GetUniformLocation(g->program, "output_size");
    // Stays empty, since the vertex shader builds positions from gl_VertexID. Having one of its
    // own keeps the draw independent of the attribute arrays SDL has set up.
    gl.GenVertexArrays(1, &g->vertex_array);
  }
  state_end(g);
  if (!g->program) {
    free_record(g);
    return nullptr;
  }

  // Timer queries are core from OpenGL 3.3; older contexts must announce the extension. The
  // pointers alone are no proof, since a loader may return an address for a function the context
  // does not support.
  const bool above_32 = major > 3 || (major == 3 && minor > 2);
  if ((above_32 || SDL_GL_ExtensionSupported("GL_ARB_timer_query")) &&
      optional_loaded == int(sizeof kGlOptional / sizeof kGlOptional[0])) {
    g->timestamps = 1;
    gl.GenQueries(kQuerySlots * 3, &g->queries[0][0]);
  }
  // The variable's presence turns recording on; its value is used as the output path at
  // destruction. If the allocation fails, the records are simply not kept.
  if (std::getenv("DURAVUR_HD_TIMINGS"))
    g->timings = static_cast<HdTiming*>(std::calloc(kTimingRecords, sizeof(HdTiming)));
  std::fprintf(stderr, "[HD_GPU] backend=opengl version=%s max_texture=%u timestamps=%d\n", version, g->max_texture,
               g->timestamps);
  return g;
}

// Accepts null. It also destroys the SDL target texture, so it has to run while the SDL renderer
// still exists.
void duravur_hd_gpu_destroy(HdGpu* g) {
  if (!g) return;
  HdGl& gl = g->gl;
  // GL names mean something only in their own context. With another one current, the same numbers
  // could belong to unrelated objects, so GL deletion is skipped and only the CPU side is freed.
  if (g->context && SDL_GL_GetCurrentContext() == g->context) {
    if (g->timestamps) {
      // Last chance to pick up results of recent renders; those not yet available are left out of
      // the totals.
      for (int i = 0; i < kQuerySlots; ++i) collect_query(g, i);
      gl.DeleteQueries(kQuerySlots * 3, &g->queries[0][0]);
    }
    for (HdTexture& t : g->tex)
      if (t.id) gl.DeleteTextures(1, &t.id);
    if (g->vertex_array) gl.DeleteVertexArrays(1, &g->vertex_array);
    if (g->program) gl.DeleteProgram(g->program);
  }
  const char* timing_path = std::getenv("DURAVUR_HD_TIMINGS");
  if (timing_path && *timing_path && g->timings) {
    if (FILE* f = duravur_open_trace_file(timing_path, "wb")) {
      std::fputs("frame,scale,width,height,gpu_upload_ns,gpu_draw_ns,upload_bytes,cpu_prepare_ticks\n", f);
      for (uint32_t i = 0; i < g->timing_count; ++i) {
        const HdTiming& t = g->timings[i];
        std::fprintf(f, "%llu,%u,%u,%u,%llu,%llu,%llu,%llu\n", (unsigned long long)t.serial, t.scale, t.width,
                     t.height, (unsigned long long)t.upload_ns, (unsigned long long)t.draw_ns,
                     (unsigned long long)t.upload_bytes, (unsigned long long)t.cpu_ticks);
      }
      std::fclose(f);
    }
  }
  std::fprintf(stderr,
               "[HD_GPU] frames=%llu upload_bytes=%llu source_bytes=%llu job_bytes=%llu gpu_samples=%llu "
               "gpu_upload_ns=%llu gpu_draw_ns=%llu cpu_ticks=%llu target=%ux%u bytes=%llu\n",
               (unsigned long long)g->renders, (unsigned long long)g->upload_bytes,
               (unsigned long long)g->source_bytes, (unsigned long long)g->job_bytes,
               (unsigned long long)g->gpu_samples, (unsigned long long)g->gpu_upload_ns,
               (unsigned long long)g->gpu_draw_ns, (unsigned long long)g->cpu_ticks, g->out_w, g->out_h,
               (unsigned long long)g->target_bytes);
  if (g->target) SDL_DestroyTexture(g->target);
  free_record(g);
}

// A null record counts as failed, so callers need no separate check.
int duravur_hd_gpu_failed(const HdGpu* g) { return !g || g->failed ? 1 : 0; }
int duravur_hd_gpu_context_current(const HdGpu* g) {
  return g && g->context && SDL_GL_GetCurrentContext() == g->context ? 1 : 0;
}
uint64_t duravur_hd_gpu_render_count(const HdGpu* g) { return g ? g->renders : 0; }

// ---------------------------------------------------------------------------
// Rendering

SDL_Texture* duravur_hd_gpu_render(HdGpu* g, const HdFrameView* f, uint32_t scale, const uint32_t* colour_table) {
  // Returns the target with the frame drawn into it, or null. Invalid arguments give null without
  // consequences, while an error after this check marks the renderer as failed for good. Row and
  // span contents are not examined here, so the frame should have passed duravur_hd_frame_drawable
  // first.
  if (!g || g->failed || !f || scale < 1 || scale > 64 || f->frame_width < 1 || f->frame_width > uint32_t(kHdMaxWidth) ||
      f->frame_height < 1 || f->frame_height > uint32_t(kHdMaxRows))
    return nullptr;
  const uint64_t t_start = SDL_GetPerformanceCounter();
  if (!ensure_target(g, f->frame_width * scale, f->frame_height * scale, scale)) {
    g->failed = 1;
    return nullptr;
  }
  const int applies = hd_colour_table_applies(colour_table);
  // The target still holds exactly this picture, so it is handed out again without being counted
  // as a render. A new scale does not slip through, because ensure_target clears last_valid when
  // it replaces the target.
  if (g->last_valid && g->last_serial == f->frame_serial && g->last_applies == applies &&
      (!applies || std::memcmp(g->last_table, colour_table, kColourTableBytes) == 0))
    return g->target;

  HdGl& gl = g->gl;
  SDL_Texture* saved_target = SDL_GetRenderTarget(g->renderer);
  // SDL queues its commands, so the flush is needed to finish earlier drawing and to have the
  // target really bound before direct GL calls follow.
  if (SDL_SetRenderTarget(g->renderer, g->target) != 0 || SDL_RenderFlush(g->renderer) != 0) {
    SDL_SetRenderTarget(g->renderer, saved_target);
    g->failed = 1;
    return nullptr;
  }
  // Cycles through the eight slots: renders 0 and 8 share slot 0.
  const int slot = int(g->render_counter & (kQuerySlots - 1));
  g->render_counter += 1;
  bool timed = false;
  if (g->timestamps) {
    // This slot was last used eight renders ago. If its result is still outstanding, the current
    // render goes untimed rather than stalling on the GPU.
    collect_query(g, slot);
    if (!g->pending[slot]) {
      timed = true;
      gl.QueryCounter(g->queries[slot][0], GL_TIMESTAMP);
    }
  }
  g->render_upload_bytes = 0;
  state_begin(g);

  // Stops at the first failing upload. Rows and spans are four words per texel, operators and
  // sources one, which matches how the shader addresses them.
  bool ok = upload_jobs(g, kTexRows, &f->row_table[0].w[0], uint64_t(f->frame_height) * 20, 4) &&
            upload_jobs(g, kTexSpans, reinterpret_cast<const uint32_t*>(f->span_pool), uint64_t(f->span_total) * 4,
                        4) &&
            upload_jobs(g, kTexOperators, f->operators, uint64_t(f->frame_height) * kHdOpWordsPerRow, 1) &&
            upload_sources(g, f, colour_table);
  if (ok) {
    gl.UseProgram(g->program);
    gl.BindVertexArray(g->vertex_array);
    for (int i = 0; i < kTexCount; ++i) {
      bind_unit(g, i);
      gl.Uniform1i(g->sampler_loc[i], i);
    }
    gl.Uniform2i(g->native_size_loc, GLint(f->frame_width), GLint(f->frame_height));
    // The allocated size, not the requested one: the shader divides by it, so a reduced target
    // still covers every native pixel column and row it can hold.
    gl.Uniform2i(g->output_size_loc, GLint(g->out_w), GLint(g->out_h));
    gl.Viewport(0, 0, GLsizei(g->out_w), GLsizei(g->out_h));
    if (timed) gl.QueryCounter(g->queries[slot][1], GL_TIMESTAMP);
    // One oversized triangle instead of two: vertices 0, 1 and 2 become (-1,-1), (3,-1) and
    // (-1,3), which covers the whole viewport with no diagonal seam.
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    if (timed) gl.QueryCounter(g->queries[slot][2], GL_TIMESTAMP);
    // GL keeps an error until it is read, so this also catches errors raised by the uploads above.
    const GLenum err = gl.GetError();
    if (err != GL_NO_ERROR) {
      std::fprintf(stderr, "[HD_GPU] draw error=0x%x; native fallback\n", unsigned(err));
      ok = false;
    }
  }
  // Must come before the next SDL call, so that SDL finds the state it remembers when it switches
  // the target back. It runs on failure too.
  state_end(g);
  if (SDL_SetRenderTarget(g->renderer, saved_target) != 0) ok = false;
  const uint64_t ticks = SDL_GetPerformanceCounter() - t_start;
  g->cpu_ticks += ticks;
  if (!ok) {
    g->failed = 1;
    return nullptr;
  }

  // Recorded only after a successful draw, so a failed one cannot be mistaken for a finished
  // picture.
  g->last_valid = 1;
  g->last_serial = f->frame_serial;
  g->last_applies = applies;
  // Copied rather than referenced, because the caller may change its table in place between
  // frames.
  if (applies)
    std::memcpy(g->last_table, colour_table, kColourTableBytes);
  else
    std::memset(g->last_table, 0, sizeof g->last_table);
  g->renders += 1;
  // The slot becomes pending only now, with the figures that collect_query will store beside the
  // GPU times once they arrive.
  if (timed) {
    g->pending[slot] = 1;
    g->slot_serial[slot] = f->frame_serial;
    g->slot_bytes[slot] = g->render_upload_bytes;
    g->slot_ticks[slot] = ticks;
    g->slot_scale[slot] = scale;
    g->slot_width[slot] = g->out_w;
    g->slot_height[slot] = g->out_h;
  }
  // Reached only for freshly drawn pictures; the early return for a repeated frame bypasses it.
  hd_verify_after_render(g->renderer, g->target, f, colour_table, g->renders, int(g->out_w), int(g->out_h));
  return g->target;
}

// ---------------------------------------------------------------------------
// The presenter's checks

int duravur_hd_frame_drawable(const HdFrameView* f, int native_width, int native_height) {
  // Checks everything the shader uses as an index or length before the frame goes to the GPU. The
  // slots in the pattern and palette lists are checked separately, in upload_sources.
  if (!f) return 0;
  const uint32_t w = f->frame_width, h = f->frame_height;
  if (w < 1 || w > uint32_t(kHdMaxWidth) || int(w) != native_width) return 0;
  if (h < 1 || h > uint32_t(kHdMaxRows) || int(h) != native_height || f->rows_done != h) return 0;
  if (f->span_total > kHdSpanPool || f->pattern_count > kHdPatternSlots || f->palette_count > kHdPaletteSlots)
    return 0;
  const uint32_t total = f->span_total;
  // Highest first word that still leaves room for one line. For width 320 a line takes 40 words,
  // so the limit is 30720 - 40 = 30680 and the last word read is 30719.
  const uint32_t op_limit = uint32_t(kHdMaxRows * kHdOpWordsPerRow) - (w + 7) / 8;
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t* r = f->row_table[y].w;
    // The left edge is tested first, so w minus left cannot wrap below zero in the test of the
    // drawn width.
    if (r[kHdRowWidth] != w || r[kHdRowLeft] > w || r[kHdRowDrawn] > w - r[kHdRowLeft]) return 0;
    if (r[kHdRowPalette] > kHdPaletteSlots - 1 || r[kHdRowBackdrop] > 255 || r[kHdRowFill] > 255) return 0;
    // Visits the first/count pairs of plane A, plane B and sprites, which lie two words apart in
    // the row record.
    for (int k = 0; k < 3; ++k) {
      const uint32_t first = r[kHdRowAFirst + 2 * k], count = r[kHdRowACount + 2 * k];
      // Written as a subtraction because first + count could overflow. With 100 spans, first 90
      // and count 11 fail since only 10 remain.
      if (first > total || count > total - first) return 0;
    }
    if (r[kHdRowOpFirst] > op_limit) return 0;
  }
  for (uint32_t i = 0; i < total; ++i) {
    const HdSpan& s = f->span_pool[i];
    const uint32_t len = hd_span_length(s);
    // Length plus sub-offset within 8 keeps the pixel index inside one tile row. A palette base of
    // at most 240 leaves room for colour 15, giving 255, the last entry of a colour table.
    if (len < 1 || len > 8 || len + hd_span_sub(s) > 8 || s.slot > kHdPatternSlots - 1 || s.x >= w ||
        len > w - s.x || hd_span_palette_base(s) > 240)
      return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The session loop's HD picture step

namespace {
// Created by the first present call that needs it and kept until a reset.
HdGpu* s_gpu;
int s_gpu_unavailable;  // said once; never tried again
}  // namespace

HdGpu* runner_hd_gpu() { return s_gpu; }

// Drops the GPU side; the next present call builds it anew, which also gets past an earlier
// failure since that flag lives in the record. The unavailable flag is left alone, so a renderer
// once found unusable is not tried again.
void runner_hd_present_reset() {
  duravur_hd_gpu_destroy(s_gpu);
  s_gpu = nullptr;
}

// Null means there is no HD picture for this turn and the caller should show the native one. That
// can be temporary, as when no frame is published or the frame does not match the native size, or
// lasting after a failure.
SDL_Texture* runner_hd_present(SDL_Renderer* renderer, SDL_Texture* frame_texture, int scale, int native_width,
                               int native_height, const uint32_t* colour_table) {
  if (!renderer) return nullptr;
  if (!s_gpu) {
    if (s_gpu_unavailable) return nullptr;
    SDL_RendererInfo info{};
    // The name must be exactly "opengl"; SDL's other back ends, its OpenGL ES ones included, do
    // not offer what the shaders need.
    const bool usable = SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                        std::strcmp(info.name, "opengl") == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    if (usable) s_gpu = duravur_hd_gpu_create(renderer, frame_texture);
    if (!s_gpu) {
      std::fputs("[HD_GPU] unavailable; native presentation retained\n", stderr);
      s_gpu_unavailable = 1;
      return nullptr;
    }
  }
  if (s_gpu->failed) return nullptr;
  // The textures and program exist only in the old context, so nothing can be drawn until a reset
  // has rebuilt them.
  if (!duravur_hd_gpu_context_current(s_gpu)) {
    s_gpu->failed = 1;
    std::fputs("[HD_GPU] context changed; native fallback\n", stderr);
    return nullptr;
  }
  // The reference keeps the builder from reusing this record while it is read. From here on there
  // is a single way out, so the release below is reached whatever the checks and the render
  // decide. The uploads copy what they need, so the returned texture does not depend on the frame
  // any more.
  const HdFrameView* frame = gvdp_hd_acquire();
  if (!frame) return nullptr;
  SDL_Texture* out = nullptr;
  if (scale >= 1 && scale <= 64 && duravur_hd_frame_drawable(frame, native_width, native_height))
    out = duravur_hd_gpu_render(s_gpu, frame, uint32_t(scale), colour_table);
  gvdp_hd_release(frame);
  return out;
}

namespace {

// The session loop's hook: the HD picture for this turn, copied to the whole
// target in place of the frame texture. 1 when it was drawn.
int hd_present_hook(SDL_Renderer* renderer) {
  // Null turns the remap off. Otherwise the pointer is to the first word, and the flag byte is
  // read from just behind the 512 words.
  const uint32_t* table = s_color_lut_on ? s_color_lut.argb : nullptr;
  SDL_Texture* t = runner_hd_present(renderer, s_video_texture, s_hd_scale, s_screen_width, s_screen_height, table);
  if (!t) return 0;
  // Set every turn, since the filter choice may change and a newly created target starts out with
  // nearest scaling.
  SDL_SetTextureScaleMode(t, s_frame_texture_filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return SDL_RenderCopy(renderer, t, nullptr, nullptr) == 0 ? 1 : 0;
}

}  // namespace

// Returns whether capture is on. The present hook is cleared when it is off, but the reset and
// destroy hooks are installed either way, so a GPU record left from an earlier HD phase can still
// be freed; both accept that none exists.
int runner_hd_init(int requested) {
  const int on = runner_hd_capture_init(requested);
  g_runner_turn_hooks.hd_present = on ? hd_present_hook : nullptr;
  g_runner_turn_hooks.hd_reset = runner_hd_present_reset;
  g_runner_turn_hooks.hd_destroy = runner_hd_present_reset;
  return on;
}
