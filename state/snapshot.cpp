// Machine snapshots in ten sections ("GRB2" blobs): the section table, the
// bound, save, check, load and digest walks, the checkpoint keys of the
// replay recorder and the rewind capture callback.
#include "state/snapshot.h"

#include <xxhash.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/sched_layout.h"
#include "runtime/vdp_render.h"
#include "runtime/ym2612.h"
#include "state/machine_restore.h"

// Turns the live machine into one blob, restores it from such a blob, and hashes it for
// comparison. A blob is a header followed by length-prefixed sections in the order of k_sections,
// whose function pointers let a single walk save, check, load or digest them. A load first finds
// the section bounds, then checks contents, and only then restores, so the check functions carry
// the burden of refusing bad input. A hold spans the size query and the write, so both work from
// the same built chip state. The recorder's checkpoint key is stamped into a finished blob as a
// separate step and read back on load.
RbRecorderHooks g_rb_recorder;
// Nonzero silences the messages of duravur_rb_load; a failed section save is still reported.
int g_rb_quiet;

namespace {

// Offsets inside the "machine" section.
constexpr size_t kMachineRecord = sizeof(DuravurMachine);  // 98,872
// The machine record is hashed in three parts, cut at the start of bus and of z80. The assertions
// below pin these cuts: moving a member would change the digests and the blob format.
constexpr size_t kMachineVdpEnd = offsetof(DuravurMachine, bus);
constexpr size_t kMachineBusEnd = offsetof(DuravurMachine, z80);
static_assert(kMachineRecord + 24 == kRbMachineSize);
static_assert(kMachineVdpEnd == 65824 && kMachineBusEnd == 98688);

// Fixed parts of the exec section written by the runtime.
constexpr size_t kExecHead = 12;
// The body's fixed part: 48 bytes of fields (magic to context size), then the saved context. The
// bytes beyond these 112 are the copied stack.
constexpr size_t kExecBodyFixed = 112;
constexpr uint32_t kExecMagic = 0x46534E50u;

constexpr size_t kYmTail = 20;  // clock remainder + filter_x[2] + filter_y[2]
constexpr size_t kPsgHead = 48;
constexpr uint32_t kChipStateMagic = 0x32444E53u;  // bytes S N D 2

// Highest checkpoint key handed out. Keys start at 1 because 0 in a blob means that it has no
// checkpoint. Loading an older blob does not lower this value, so no key is given out twice in a
// recording.
uint64_t s_last_key;
bool s_negctl_read;
std::string s_negctl;
std::vector<uint8_t> s_digest_buf;
std::vector<ChipWriteEvent> s_evq_scratch;

// A missing hook counts as "no", so without a recorder the snapshot functions take no keys and
// report no recording failures.
bool recording() { return g_rb_recorder.recording && g_rb_recorder.recording(); }
bool in_frame() { return g_rb_recorder.in_frame && g_rb_recorder.in_frame(); }
void recorder_fail(const char* reason) {
  if (g_rb_recorder.fail) g_rb_recorder.fail(reason);
}

void hd_drop() {
  if (g_sim_services.hd_capture_drop) g_sim_services.hd_capture_drop();
}

// FNV-1a step over n bytes, continuing from h, so calls can be chained; zero bytes return h
// unchanged.
uint64_t fnv64(uint64_t h, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnv64Prime;
  return h;
}
// Hashes the value through its stored bytes rather than its memory, so the result does not depend
// on the host's byte order.
uint64_t fnv64_u32(uint64_t h, uint32_t v) {
  uint8_t b[4];
  rb_put32(b, v);
  return fnv64(h, b, 4);
}

// ---------------------------------------------------------------- YM2612 and PSG slots

// A core blob is checked by loading it into a scratch core of its own.
bool ym_core_blob_valid(const uint8_t* data, size_t n) {
  // The scratch core is made on first use and kept for the life of the process. Loading into it
  // lets the core's own parser judge the blob while the playing chips stay untouched. The static
  // objects are shared, so calls must not overlap.
  static YmIface s_iface;
  static opn2::Core* s_scratch = new opn2::Core(s_iface);
  return n <= kYmStateMaxBlob && s_scratch->load_state(data, n);
}

// Sets a slot up on first use, so a snapshot or a load can come before the chip has ever been run.
// Initialising here also keeps a later call from doing it over state just loaded.
YmChip& ym_slot(int slot) {
  YmChip* c = ym2612_chip(slot);
  if (!c->initialised) ym2612_init_chip(slot);
  return *c;
}
PsgChip& psg_slot(int slot) {
  PsgChip* c = psg_chip(slot);
  if (!c->initialised) psg_init_chip(slot);
  return *c;
}

// ---------------------------------------------------------------- exec section

bool exec_frame_pointer_ok(uint64_t p, uint64_t low, uint64_t high) {
  return p == 0 || (p >= low && p + sizeof(DispatchFrame) <= high);
}

// Layout: u64 frame pointer, u32 body length, then the body. Body offsets within the section are
// magic 12, version 16, stack low 20, stack high 28, saved start 36, saved length 44, context size
// 52 and context 60. The addresses are host pointers, so a section fits only the stack at the same
// place that it was taken from.
int exec_check(const void* src, size_t len) {
  const uint8_t* in = static_cast<const uint8_t*>(src);
  if (!in || len < kExecHead) return 0;
  const uint32_t body = rb_get32(in + 8);
  if (len != size_t(body) + kExecHead) return 0;
  const uint64_t frame = rb_get64(in);
  const Fiber* f = s_game_fiber;
  // The innermost dispatch frame lives on the game coroutine's stack (or is null).
  if (!f) return body == 0 && frame == 0;
  if (!exec_frame_pointer_ok(frame, f->stack_low, f->stack_high)) return 0;
  // An empty body carries just the frame pointer, which has already been checked against the
  // stack.
  if (body == 0) return 1;
  // A body replaces the coroutine's context and stack, which cannot be done to a stack that is
  // executing. The coroutine must therefore exist, be suspended and not be the current fiber.
  if (!f->coroutine || f == s_current || f->coroutine->state != FIBER_CORO_SUSPENDED) return 0;
  if (body < kExecBodyFixed) return 0;
  if (rb_get32(in + 12) != kExecMagic || rb_get32(in + 16) != 1 || rb_get64(in + 52) != sizeof(FiberContext))
    return 0;
  const uint64_t low = rb_get64(in + 20), high = rb_get64(in + 28), start = rb_get64(in + 36),
                 length = rb_get64(in + 44);
  // The body is at least 112 here, so only length = body - 112 can match, even with 64-bit
  // wraparound. A body of 5,112 bytes, for instance, must hold exactly 5,000 stack bytes.
  if (length + kExecBodyFixed != body) return 0;
  if (low != f->stack_low || high != f->stack_high) return 0;
  // The saved bytes must run from start right up to the top of the stack, and the stack pointer
  // below must fall within them; otherwise the coroutine would resume on stack bytes that the blob
  // does not supply.
  if (start < low || start > high || start + length != high) return 0;
  const uint64_t rsp = rb_get64(in + 60 + offsetof(FiberContext, rsp));
  return rsp >= start && rsp <= high;
}

int exec_load(const void* src, size_t len) { return exec_check(src, len) && glue_rb_exec_load(src, len); }

// ---------------------------------------------------------------- fixed sections

int cpu_check(const void* src, size_t len) { return src && len == kRbCpuSize; }
int sched_check(const void* src, size_t len) { return src && len == kRbSchedSize; }
int ram_check(const void* src, size_t len) { return src && len == kRbRamSize; }
int input_check(const void* src, size_t len) { return src && len == kRbInputSize; }
// The pointer is ignored because only an empty section is accepted.
int game_check(const void*, size_t len) { return len == 0; }

// After the record come 24 bytes: u64 g_snd_frame at +0, u32 g_snd_line at +8, the stall at +12,
// the sprite setting at +16 and a zero word at +20. The stall gets its own range check because it
// lies outside the record.
int machine_check(const void* src, size_t len) {
  const uint8_t* in = static_cast<const uint8_t*>(src);
  return in && len == kRbMachineSize && duravur_machine_record_valid(in, kMachineRecord) &&
         duravur_restore_stall_valid(rb_get32(in + kMachineRecord + 12));
}

// ---------------------------------------------------------------- fm / psg / evq

// fm: u32 L, L bytes chip state, 20-byte slot-0 tail, u32 n, n x i32 left,
// n x i32 right. Each i32 sample holds the filtered sample in its low half
// and the unfiltered one in its high half.
int fm_check(const void* src, size_t len) {
  const uint8_t* in = static_cast<const uint8_t*>(src);
  if (!in || len < 4) return 0;
  const uint32_t l = rb_get32(in);
  // The length must cover the state, the tail and the sample count before that count is read. The
  // exact size is tested afterwards: L = 1,000 with n = 2 needs 1,000 + 28 + 16 = 1,044 bytes.
  if (l > kYmStateMaxBlob || len < size_t(l) + 4 + kYmTail + 4) return 0;
  const uint8_t* tail = in + 4 + l;
  const uint32_t n = rb_get32(tail + kYmTail);
  if (n > kRbMaxPendingSamples || len != size_t(l) + 28 + 8 * size_t(n)) return 0;
  return duravur_restore_fm_check(in + 4, l, tail);
}

// psg: 48-byte head, u32 remainder, u32 n, n x i16 filtered, n x i16 unfiltered.
int psg_check(const void* src, size_t len) {
  const uint8_t* in = static_cast<const uint8_t*>(src);
  if (!in || len < 56) return 0;
  const uint32_t n = rb_get32(in + 52);
  // 56 is head 48 + remainder 4 + count 4, and each pending sample adds two 16-bit values: n = 3
  // gives 68 bytes.
  if (n > kRbMaxPendingSamples || len != 56 + 4 * size_t(n)) return 0;
  return duravur_restore_psg_check(in);
}

int evq_check(const void* src, size_t len) {
  const uint8_t* in = static_cast<const uint8_t*>(src);
  if (!in || len < 4) return 0;
  const uint32_t n = rb_get32(in);
  if (n > kRbMaxChipWrites || len != 4 + 8 * size_t(n)) return 0;
  // Each event takes 8 bytes with its port in byte 4, so the port of event 1 is at offset 4 + 8 +
  // 4 = 16. Ports above CHIPW_PORT_PSG are refused.
  for (uint32_t i = 0; i < n; ++i)
    if (in[4 + 8 * size_t(i) + 4] > CHIPW_PORT_PSG) return 0;
  return 1;
}

// ---------------------------------------------------------------- digests

void digest_bytes(uint32_t id, const uint8_t* data, size_t len, RbDigest* out) {
  // The part's current value is the seed, so duravur_rb_digest must set the parts to
  // kStateHashSeed before calling the section functions.
  out->part[id] = XXH64(data, len, out->part[id]);
}

// Ignores the saved bytes and reads the live scheduler state, because the exec section holds host
// addresses that can differ between runs. Only the yield values and each frame's pending and
// target fields go into the hash.
void digest_exec(uint32_t, const uint8_t*, size_t, RbDigest* out) {
  uint64_t h = out->part[0];
  h = fnv64_u32(h, s_yield_site);
  h = fnv64_u32(h, s_game_running);
  h = fnv64_u32(h, s_game_fiber_resume_pc);
  // Dispatch frames live on the game coroutine's stack; the walk stays there.
  const Fiber* f = s_game_fiber;
  const DispatchFrame* fr = g_vantor_native_frame;
  // The guard ends the walk after 1,048,576 frames should the links form a loop; the bounds test
  // below stops it before a frame outside the game stack is read.
  for (uint32_t guard = 0; fr && f && guard < (1u << 20); ++guard) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(fr);
    if (a < f->stack_low || a + sizeof(DispatchFrame) > f->stack_high) break;
    h = fnv64_u32(h, uint32_t(fr->pending));
    h = fnv64_u32(h, fr->target & 0xFFFFFF);
    fr = fr->next;
  }
  out->part[0] = h;
}

// One section fills three digest parts, which is why the ids in k_sections jump from 4 to 7. The
// 24 bytes behind the record go into part 6, so that part covers 98,896 - 98,688 = 208 bytes.
void digest_machine(uint32_t, const uint8_t* data, size_t len, RbDigest* out) {
  if (len < kMachineRecord) return;
  out->part[4] = XXH64(data, kMachineVdpEnd, out->part[4]);
  out->part[5] = XXH64(data + kMachineVdpEnd, kMachineBusEnd - kMachineVdpEnd, out->part[5]);
  out->part[6] = XXH64(data + kMachineBusEnd, len - kMachineBusEnd, out->part[6]);
}

// Reads the variable once and keeps a copy. A load then neither checks nor restores the section of
// that name and can still return 1, which lets a test show that a missing restore is noticed. An
// empty value turns this off.
void negctl_read_once() {
  if (s_negctl_read) return;
  s_negctl_read = true;
  const char* v = std::getenv("DURAVUR_RB_NEGCTL_SKIP");
  s_negctl = v ? v : "";
  if (!s_negctl.empty())
    std::fprintf(stderr, "[rb_state] NEGATIVE CONTROL: section '%s' is not restored\n", s_negctl.c_str());
}

}  // namespace

// ---------------------------------------------------------------- section functions

size_t sec_cpu_save(void* dst, size_t cap) {
  if (!dst) return kRbCpuSize;
  if (cap < kRbCpuSize) return 0;
  std::memcpy(dst, &g_cpu, kRbCpuSize);
  return kRbCpuSize;
}
int sec_cpu_load(const void* src, size_t len) {
  if (!cpu_check(src, len)) return 0;
  std::memcpy(&g_cpu, src, kRbCpuSize);
  return 1;
}

size_t glue_rb_sched_save(void* dst, size_t cap) {
  if (!dst) return kRbSchedSize;
  if (cap < kRbSchedSize) return 0;
  SchedSection s;
  glue_sched_store(&s);
  std::memcpy(dst, &s, sizeof s);
  return kRbSchedSize;
}
int glue_rb_sched_load(const void* src, size_t len) {
  if (!sched_check(src, len)) return 0;
  // Goes through a local struct because a section can start at any byte offset in the blob, where
  // reading the struct in place could be misaligned.
  SchedSection s;
  std::memcpy(&s, src, sizeof s);
  glue_sched_load(&s);
  return 1;
}

size_t sec_ram_save(void* dst, size_t cap) {
  if (!dst) return kRbRamSize;
  if (cap < kRbRamSize) return 0;
  std::memcpy(dst, g_ram, kRbRamSize);
  return kRbRamSize;
}
int sec_ram_load(const void* src, size_t len) {
  if (!ram_check(src, len)) return 0;
  std::memcpy(g_ram, src, kRbRamSize);
  return 1;
}

// Stores the record first, then the values that live outside DuravurMachine, at the offsets
// machine_check and machine_rb_load use.
size_t machine_rb_save(void* dst, size_t cap) {
  if (!dst) return kRbMachineSize;
  if (cap < kRbMachineSize) return 0;
  uint8_t* out = static_cast<uint8_t*>(dst);
  duravur_machine_record_store(out);
  rb_put64(out + kMachineRecord, g_snd_frame);
  rb_put32(out + kMachineRecord + 8, g_snd_line);
  rb_put32(out + kMachineRecord + 12, uint32_t(g_pending_68k_stall));
  rb_put32(out + kMachineRecord + 16, gvdp_unlimited_sprites());
  rb_put32(out + kMachineRecord + 20, 0);
  return kRbMachineSize;
}
int machine_rb_load(const void* src, size_t len) {
  if (!machine_check(src, len)) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(src);
  // The restore can refuse, so the loose globals are set only after it succeeds. g_snd_frame is
  // not among those set below.
  if (!duravur_restore_machine(in)) return 0;
  g_snd_line = rb_get32(in + kMachineRecord + 8);
  g_pending_68k_stall = int32_t(rb_get32(in + kMachineRecord + 12));
  gvdp_set_unlimited_sprites(rb_get32(in + kMachineRecord + 16) ? 1 : 0);
  return 1;
}

// The chip state of the "fm" section: built by its first size query or write
// and, while a snapshot holds it, reused by the others of that snapshot.
static std::vector<uint8_t> s_fm_state;
// Depth of nested holds. While it is above zero the built state is reused, so nothing may run or
// alter the chips inside a hold: the cached bytes would no longer match the machine.
static int s_rb_hold;
static bool s_fm_state_held;

// The returned pointer refers to the shared buffer and is good only until the next rebuild.
// Outside a hold each call builds the state anew.
static const std::vector<uint8_t>* fm_state() {
  if (s_rb_hold && s_fm_state_held) return &s_fm_state;
  if (!duravur_chip_state_build(&s_fm_state)) return nullptr;
  s_fm_state_held = s_rb_hold > 0;
  return &s_fm_state;
}

size_t sec_fm_save(void* dst, size_t cap) {
  const std::vector<uint8_t>* state = fm_state();
  if (!state) return 0;
  YmChip& c = ym_slot(0);
  // Counts samples produced but not yet consumed. Above the limit the oldest ones are kept, since
  // copying starts at consumed.
  const uint64_t pending = c.produced > c.consumed ? c.produced - c.consumed : 0;
  const uint32_t n = uint32_t(pending > kRbMaxPendingSamples ? kRbMaxPendingSamples : pending);
  const size_t total = state->size() + 28 + 8 * size_t(n);
  if (!dst) return total;
  if (cap < total || state->size() > kYmStateMaxBlob) return 0;
  uint8_t* out = static_cast<uint8_t*>(dst);
  rb_put32(out, uint32_t(state->size()));
  std::memcpy(out + 4, state->data(), state->size());
  uint8_t* tail = out + 4 + state->size();
  duravur_ym_tail_store(c, tail);
  rb_put32(tail + kYmTail, n);
  uint8_t* left = tail + kYmTail + 4;
  uint8_t* right = left + 4 * size_t(n);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t k = size_t(c.consumed) + i;
    // The casts through uint16_t stop a negative filtered sample from sign-extending into the
    // upper half. Filtered -2 and raw 3 give 0xFFFE | 0x00030000 = 0x0003FFFE.
    rb_put32(left + 4 * i, uint32_t(uint16_t(c.filtered[k][0])) | uint32_t(uint16_t(c.raw[k][0])) << 16);
    rb_put32(right + 4 * i, uint32_t(uint16_t(c.filtered[k][1])) | uint32_t(uint16_t(c.raw[k][1])) << 16);
  }
  return total;
}
int sec_fm_load(const void* src, size_t len) {
  if (!fm_check(src, len)) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(src);
  const uint32_t l = rb_get32(in);
  const uint8_t* tail = in + 4 + l;
  if (!duravur_restore_fm(in + 4, l, tail)) return 0;
  YmChip& c = ym_slot(0);
  const uint32_t n = rb_get32(tail + kYmTail);
  const uint8_t* left = tail + kYmTail + 4;
  const uint8_t* right = left + 4 * size_t(n);
  // Samples go to the start of the buffers whatever their index was when saved. The counters are
  // then set to 0 and n to match, so the pending audio is preserved but its buffer position is
  // not.
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t lv = rb_get32(left + 4 * i), rv = rb_get32(right + 4 * i);
    c.filtered[i][0] = int16_t(uint16_t(lv));
    c.raw[i][0] = int16_t(uint16_t(lv >> 16));
    c.filtered[i][1] = int16_t(uint16_t(rv));
    c.raw[i][1] = int16_t(uint16_t(rv >> 16));
  }
  c.consumed = 0;
  c.produced = n;
  return 1;
}

size_t sec_psg_save(void* dst, size_t cap) {
  PsgChip& c = psg_slot(0);
  const uint64_t pending = c.produced > c.consumed ? c.produced - c.consumed : 0;
  const uint32_t n = uint32_t(pending > kRbMaxPendingSamples ? kRbMaxPendingSamples : pending);
  const size_t total = 56 + 4 * size_t(n);
  if (!dst) return total;
  if (cap < total) return 0;
  uint8_t* out = static_cast<uint8_t*>(dst);
  // Relies on the first 48 bytes of PsgChip being its plain register state. The clock remainder
  // and the samples are stored separately, so reordering the struct would break existing blobs.
  std::memcpy(out, &c, kPsgHead);
  rb_put32(out + 48, c.clock_remainder);
  rb_put32(out + 52, n);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t k = size_t(c.consumed) + i;
    const uint16_t f = uint16_t(c.filtered[k]), r = uint16_t(c.raw[k]);
    out[56 + 2 * i] = uint8_t(f);
    out[57 + 2 * i] = uint8_t(f >> 8);
    // The unfiltered samples follow all the filtered ones. With n = 3 the filtered ones start at
    // 56 and the unfiltered ones at 62.
    out[56 + 2 * size_t(n) + 2 * i] = uint8_t(r);
    out[57 + 2 * size_t(n) + 2 * i] = uint8_t(r >> 8);
  }
  return total;
}
int sec_psg_load(const void* src, size_t len) {
  if (!psg_check(src, len)) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(src);
  duravur_restore_psg(in);
  PsgChip& c = psg_slot(0);
  const uint32_t n = rb_get32(in + 52);
  for (uint32_t i = 0; i < n; ++i) {
    c.filtered[i] = int16_t(uint16_t(in[56 + 2 * i] | in[57 + 2 * i] << 8));
    c.raw[i] = int16_t(uint16_t(in[56 + 2 * size_t(n) + 2 * i] | in[57 + 2 * size_t(n) + 2 * i] << 8));
  }
  c.consumed = 0;
  c.produced = n;
  return 1;
}

size_t sec_evq_save(void* dst, size_t cap) {
  const size_t n = chipwrite_pending();
  const size_t total = 4 + 8 * n;
  if (!dst) return total;
  if (cap < total) return 0;
  s_evq_scratch.resize(n);
  const size_t got = chipwrite_peek(s_evq_scratch.data(), n);
  uint8_t* out = static_cast<uint8_t*>(dst);
  // Writes the number of events actually copied, which may be below the size query's count. The
  // return value shrinks with it, so the section's length and its count stay in step.
  rb_put32(out, uint32_t(got));
  if (got) std::memcpy(out + 4, s_evq_scratch.data(), 8 * got);
  return 4 + 8 * got;
}
int sec_evq_load(const void* src, size_t len) {
  if (!evq_check(src, len)) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(src);
  const uint32_t n = rb_get32(in);
  // The scratch vector is shared with sec_evq_save and is fully overwritten by each use.
  s_evq_scratch.resize(n);
  if (n) std::memcpy(s_evq_scratch.data(), in + 4, 8 * size_t(n));
  return chipwrite_restore(s_evq_scratch.data(), n) ? 1 : 0;
}

size_t sec_input_save(void* dst, size_t cap) {
  if (!dst) return kRbInputSize;
  if (cap < kRbInputSize) return 0;
  uint8_t* out = static_cast<uint8_t*>(dst);
  std::memcpy(out, duravur_current_input(), sizeof(SimInput));
  // The tick sits at the fixed offset 20, after the input record, and is stored as 32 bits.
  rb_put32(out + 20, uint32_t(g_sim_frame_tick));
  return kRbInputSize;
}
int sec_input_load(const void* src, size_t len) {
  if (!input_check(src, len)) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(src);
  SimInput input;
  std::memcpy(&input, in, sizeof input);
  duravur_set_current_input(&input);
  g_sim_frame_tick = rb_get32(in + 20);
  return 1;
}

size_t sec_game_save(void*, size_t) { return 0; }
int sec_game_load(const void* src, size_t len) { return game_check(src, len); }

// The order here is the order in the blob, and the second field is the digest part, not the table
// index: "fm" has index 5 but part 7. Reordering rows makes existing blobs unreadable.
const RbSection k_sections[kRbSectionCount] = {
    {"exec", 0, glue_rb_exec_save, exec_check, exec_load, digest_exec},
    {"cpu", 1, sec_cpu_save, cpu_check, sec_cpu_load, digest_bytes},
    {"sched", 2, glue_rb_sched_save, sched_check, glue_rb_sched_load, digest_bytes},
    {"ram", 3, sec_ram_save, ram_check, sec_ram_load, digest_bytes},
    {"machine", 4, machine_rb_save, machine_check, machine_rb_load, digest_machine},
    {"fm", 7, sec_fm_save, fm_check, sec_fm_load, digest_bytes},
    {"psg", 8, sec_psg_save, psg_check, sec_psg_load, digest_bytes},
    {"evq", 9, sec_evq_save, evq_check, sec_evq_load, digest_bytes},
    {"input", 10, sec_input_save, input_check, sec_input_load, digest_bytes},
    {"game", 11, sec_game_save, game_check, sec_game_load, digest_bytes},
};

// ---------------------------------------------------------------- blob operations

void duravur_rb_hold() {
  if (s_rb_hold++ == 0) s_fm_state_held = false;
}

void duravur_rb_release() {
  if (s_rb_hold > 0 && --s_rb_hold == 0) s_fm_state_held = false;
}

// An upper limit for the blob: header, a 4-byte length per section and each section's queried
// size. It stays valid for a following save only while the machine does not advance.
uint64_t duravur_rb_bound() {
  duravur_rb_hold();
  uint64_t total = kRbHeaderSize;
  for (const RbSection& s : k_sections) total += 4 + s.save(nullptr, 0);
  duravur_rb_release();
  return total;
}

static uint64_t save_sections(void* blob, size_t cap) {
  if (!blob || cap < kRbHeaderSize) return 0;
  uint8_t* out = static_cast<uint8_t*>(blob);
  rb_put32(out, kRbMagic);
  rb_put32(out + 4, kRbSectionCount);
  rb_put64(out + 8, 0);
  size_t pos = kRbHeaderSize;
  for (const RbSection& s : k_sections) {
    const size_t b = s.save(nullptr, 0);
    // pos never exceeds cap, because each pass advances by at most the b + 4 bytes tested here, so
    // the subtraction cannot wrap. The length word is filled in after the section has been
    // written, as the real size may be smaller than b.
    if (cap - pos < b + 4) return 0;
    size_t n = 0;
    if (b != 0) {
      n = s.save(out + pos + 4, b);
      if (n == 0) {
        std::fprintf(stderr, "[rb_state] save: section %s failed\n", s.name);
        return 0;
      }
    }
    rb_put32(out + pos, uint32_t(n));
    pos += 4 + n;
  }
  return pos;
}

uint64_t duravur_rb_save_untracked(void* blob, size_t cap) {
  duravur_rb_hold();
  const uint64_t n = save_sections(blob, cap);
  duravur_rb_release();
  return n;
}

// Writes no sections: it only stamps the key at offset 8 of a blob that duravur_rb_save_untracked
// has already filled. The order matters, because that save sets the key to 0.
void duravur_rb_save(void* blob) {
  if (!blob) return;
  uint8_t* out = static_cast<uint8_t*>(blob);
  uint64_t key = 0;
  if (recording()) {
    if (in_frame()) {
      // The blob keeps key 0 here, so it is still usable, but loading it during a recording fails
      // that recording.
      recorder_fail("snapshot taken inside a tick; recording cannot reproduce it");
    } else if (s_last_key < kRbMaxCheckpointKeys) {
      key = ++s_last_key;
      char rec[40];
      std::snprintf(rec, sizeof rec, "K %llu\n", (unsigned long long)key);
      if (g_rb_recorder.append) g_rb_recorder.append(rec);
    } else {
      recorder_fail("checkpoint history limit reached");
    }
  }
  rb_put64(out + 8, key);
}

// Finds the section bounds without judging contents; both output arrays may be null. As pos stays
// within size, the subtractions cannot wrap. The last section must end exactly at size, so
// trailing bytes are refused.
int rb_frame(const void* blob, size_t size, size_t offsets[kRbSectionCount], size_t lengths[kRbSectionCount]) {
  const uint8_t* in = static_cast<const uint8_t*>(blob);
  if (!in || size < 20 || rb_get32(in) != kRbMagic || rb_get32(in + 4) != kRbSectionCount) return 0;
  size_t pos = kRbHeaderSize;
  for (uint32_t i = 0; i < kRbSectionCount; ++i) {
    if (size - pos < 4) return 0;
    const size_t len = rb_get32(in + pos);
    if (size - pos - 4 < len) return 0;
    if (offsets) offsets[i] = pos + 4;
    if (lengths) lengths[i] = len;
    pos += 4 + len;
  }
  return pos == size;
}

int duravur_rb_load(const void* blob, size_t size) {
  negctl_read_once();
  size_t off[kRbSectionCount], len[kRbSectionCount];
  if (!rb_frame(blob, size, off, len)) {
    if (!g_rb_quiet) std::fprintf(stderr, "[rb_state] load: malformed blob (%zu bytes)\n", size);
    return 0;
  }
  const uint8_t* in = static_cast<const uint8_t*>(blob);
  bool skip[kRbSectionCount];
  for (uint32_t i = 0; i < kRbSectionCount; ++i) {
    const RbSection& s = k_sections[i];
    // An empty section is passed over when the running machine would also save nothing for it, as
    // with "game".
    skip[i] = (len[i] == 0 && s.save(nullptr, 0) == 0) || (!s_negctl.empty() && s_negctl == s.name);
  }
  // Every section is checked before any is restored: a refused blob changes nothing.
  for (uint32_t i = 0; i < kRbSectionCount; ++i) {
    if (skip[i] || k_sections[i].check(in + off[i], len[i])) continue;
    if (!g_rb_quiet)
      std::fprintf(stderr, "[rb_state] load: section %s rejected (%zu bytes)\n", k_sections[i].name, len[i]);
    return 0;
  }
  // Held back until every check has passed, so a refused blob does not cost the pending capture.
  hd_drop();
  // Sections are restored one by one, with no rollback. A check must therefore cover whatever its
  // load can refuse, or a 0 from here would leave the earlier sections already changed.
  for (uint32_t i = 0; i < kRbSectionCount; ++i) {
    if (skip[i] || k_sections[i].load(in + off[i], len[i])) continue;
    if (!g_rb_quiet)
      std::fprintf(stderr, "[rb_state] load: section %s rejected (%zu bytes)\n", k_sections[i].name, len[i]);
    return 0;
  }
  if (recording()) {
    const uint64_t key = rb_get64(in + 8);
    // A recording can only refer to a checkpoint it has issued, so the key must lie between 1 and
    // s_last_key and the load must come between ticks. Otherwise the recording fails, yet the load
    // itself stands and returns 1.
    if (!in_frame() && key != 0 && key <= s_last_key) {
      char rec[40];
      std::snprintf(rec, sizeof rec, "R %llu\n", (unsigned long long)key);
      if (g_rb_recorder.append) g_rb_recorder.append(rec);
    } else {
      recorder_fail("restored checkpoint was not recorded");
    }
  }
  return 1;
}

// Saves untracked, so taking a digest uses up no checkpoint key. If the buffer cannot grow or the
// save fails, the result stays all zero.
void duravur_rb_digest(RbDigest* out) {
  if (!out) return;
  std::memset(out, 0, sizeof *out);
  const RbHold hold;
  const uint64_t bound = duravur_rb_bound();
  try {
    if (s_digest_buf.size() < bound) s_digest_buf.resize(bound);
  } catch (...) {
    return;
  }
  const uint64_t n = duravur_rb_save_untracked(s_digest_buf.data(), s_digest_buf.size());
  size_t off[kRbSectionCount], len[kRbSectionCount];
  if (n == 0 || !rb_frame(s_digest_buf.data(), n, off, len)) return;
  for (uint64_t& p : out->part) p = kStateHashSeed;
  for (uint32_t i = 0; i < kRbSectionCount; ++i)
    k_sections[i].digest(k_sections[i].id, s_digest_buf.data() + off[i], len[i], out);
  // Folds the parts in order into one value; the separate parts show which section differs when
  // two combined values do not match.
  uint64_t h = kStateHashSeed;
  for (uint64_t p : out->part) {
    uint8_t b[8];
    rb_put64(b, p);
    h = fnv64(h, b, 8);
  }
  out->combined = h;
}

int duravur_rb_capture(void*, uint64_t, void** buffer, size_t* capacity, size_t* size) {
  if (!buffer || !capacity || !size) return 0;
  const RbHold hold;
  const uint64_t bound = duravur_rb_bound();
  *size = 0;
  // Reallocates when the buffer is too small or more than 4,096 bytes too large. For a bound of
  // 200,000, a capacity of 204,096 is kept and 210,000 is cut to 200,000. The buffer must be null
  // or come from malloc, and when realloc fails the old one still belongs to the caller.
  if (*capacity < bound || *capacity > bound + 4096) {
    void* p = std::realloc(*buffer, bound);
    if (!p) return 0;
    *buffer = p;
    *capacity = bound;
  }
  const uint64_t n = duravur_rb_save_untracked(*buffer, *capacity);
  if (n) duravur_rb_save(*buffer);
  *size = n;
  return n != 0;
}

uint64_t duravur_rb_last_key() { return s_last_key; }

void duravur_rb_reset_for_tests() {
  s_last_key = 0;
  s_negctl_read = false;
  s_negctl.clear();
}

// ---------------------------------------------------------------- chip state

int duravur_psg_head_valid(const uint8_t* h) {
  // Works on a temporary so the bytes can be judged without touching a live chip. Only fields in
  // the 48-byte head may be read, as the rest of c is never set.
  PsgChip c;
  std::memcpy(&c, h, kPsgHead);
  for (int i = 0; i < 3; ++i)
    if (c.period[i] > 0x3FF || c.output[i] > 1) return 0;
  for (int i = 0; i < 4; ++i)
    if (c.atten[i] > 15) return 0;
  return c.noise_ctrl <= 7 && c.noise_toggle <= 1 && c.noise_out <= 1 && c.latch <= 7 &&
         c.filter_prev_out >= -32768 && c.filter_prev_out <= 32767 && c.filter_prev_in >= -4 * 8191 &&
         c.filter_prev_in <= 4 * 8191;
}

bool duravur_chip_state_build(std::vector<uint8_t>* out) {
  std::vector<uint8_t> c0, c1;
  if (!out || !ym2612_save_blob(0, &c0) || !ym2612_save_blob(1, &c1)) return false;
  const YmChip& y1 = ym_slot(1);
  const PsgChip& p1 = psg_slot(1);
  // Layout: u32 n0, core 0, magic, u32 n1, core 1, then slot 1's 20-byte tail, 48-byte PSG head
  // and u32 remainder, and last the port state. Slot 0's tail is left out because the formats that
  // embed this block store it beside the block.
  out->assign(4 + c0.size() + 8 + c1.size() + kYmTail + kPsgHead + 4 + sizeof(YmPortState), 0);
  uint8_t* o = out->data();
  rb_put32(o, uint32_t(c0.size()));
  std::memcpy(o + 4, c0.data(), c0.size());
  o += 4 + c0.size();
  rb_put32(o, kChipStateMagic);
  rb_put32(o + 4, uint32_t(c1.size()));
  std::memcpy(o + 8, c1.data(), c1.size());
  o += 8 + c1.size();
  duravur_ym_tail_store(y1, o);
  o += kYmTail;
  std::memcpy(o, &p1, kPsgHead);
  rb_put32(o + kPsgHead, p1.clock_remainder);
  o += kPsgHead + 4;
  std::memcpy(o, &g_ym68k, sizeof g_ym68k);
  return true;
}

namespace {
// Pointers into the caller's bytes, valid only as long as those are. They may be unaligned, so
// fields are copied out or read by byte.
struct ChipStateView {
  const uint8_t* core0;
  size_t n0;
  const uint8_t* core1;
  size_t n1;
  const uint8_t* ym1_tail;
  const uint8_t* psg1;
  const uint8_t* ym68k;
};

// Checks the framing only: n0 must leave room for the magic and n1 before those are read, and the
// total must then match exactly. Value ranges are left to duravur_chip_state_check.
bool chip_state_parse(const uint8_t* d, size_t len, ChipStateView* v) {
  if (!d || len < 4) return false;
  const size_t n0 = rb_get32(d);
  if (n0 > kYmStateMaxBlob || len - 4 < n0 + 8) return false;
  const uint8_t* p = d + 4 + n0;
  if (rb_get32(p) != kChipStateMagic) return false;
  const size_t n1 = rb_get32(p + 4);
  const size_t fixed = kYmTail + kPsgHead + 4 + sizeof(YmPortState);
  if (n1 > kYmStateMaxBlob || len != 4 + n0 + 8 + n1 + fixed) return false;
  v->core0 = d + 4;
  v->n0 = n0;
  v->core1 = p + 8;
  v->n1 = n1;
  v->ym1_tail = v->core1 + n1;
  v->psg1 = v->ym1_tail + kYmTail;
  v->ym68k = v->psg1 + kPsgHead + 4;
  return true;
}
}  // namespace

// The cheap range tests come first and the two trial core loads last. A PSG remainder must be
// below kPsgMasterPerTick, as a remainder of that division would be.
int duravur_chip_state_check(const uint8_t* data, size_t len) {
  ChipStateView v;
  if (!chip_state_parse(data, len, &v)) return 0;
  if (!duravur_ym_tail_valid(v.ym1_tail) || !duravur_psg_head_valid(v.psg1) ||
      rb_get32(v.psg1 + kPsgHead) >= kPsgMasterPerTick)
    return 0;
  YmPortState ps;
  std::memcpy(&ps, v.ym68k, sizeof ps);
  if (ps.status > 3 || ps.timer_b_running > 1) return 0;
  return ym_core_blob_valid(v.core0, v.n0) && ym_core_blob_valid(v.core1, v.n1);
}

// Tests framing but not ranges, so duravur_chip_state_check has to accept the data beforehand.
int duravur_chip_state_apply(const uint8_t* data, size_t len) {
  ChipStateView v;
  if (!chip_state_parse(data, len, &v)) return 0;
  ym_slot(0);
  YmChip& y1 = ym_slot(1);
  if (!ym2612_load_blob(0, v.core0, v.n0) || !ym2612_load_blob(1, v.core1, v.n1)) return 0;
  duravur_ym_tail_apply(y1, v.ym1_tail);
  // Pending samples of the second slots are not part of the state, so both queues are emptied; old
  // samples would otherwise be heard after the load. Slot 0's samples are put back by sec_fm_load
  // and sec_psg_load.
  y1.produced = y1.consumed = 0;
  PsgChip& p1 = psg_slot(1);
  std::memcpy(&p1, v.psg1, kPsgHead);
  p1.clock_remainder = rb_get32(v.psg1 + kPsgHead);
  p1.produced = p1.consumed = 0;
  std::memcpy(&g_ym68k, v.ym68k, sizeof g_ym68k);
  return 1;
}
