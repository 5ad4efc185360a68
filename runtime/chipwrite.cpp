// The chip-write ring, the frame list and the ordering of a frame's writes.
#include "runtime/chipwrite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/host_file.h"

// Buffers time-stamped sound writes in a circular array while a frame runs, then turns them into
// one sorted list for that frame. Pushes append at the head; a drain copies the waiting entries
// out in arrival order, and the ordering step sorts that copy by stamp. The spread step hands
// entries past the frame's end back to the ring with stamps counted from the next frame. The drain
// has to come before the spread, because it finishes by setting tail to head and would discard
// anything requeued earlier.
ChipWriteRing g_chipw_ring;

namespace {
constexpr uint64_t kRingSize = kChipRingSize;
constexpr int kOverflowReports = 9;

ChipWriteEvent (&s_ring)[kRingSize] = g_chipw_ring.entry;
uint64_t& s_head = g_chipw_ring.head;  // next write
uint64_t& s_tail = g_chipw_ring.tail;  // next read
uint64_t s_overflow_count;

AudioFrameEvent s_frame_list[kChipFrameListSize];
AudioFrameEvent s_frame_merge[kChipFrameListSize];

bool s_writedump_looked;
FILE* s_writedump;

// One slot stays unused, since head equal to tail already means an empty ring.
inline bool ring_full() { return (s_head + 1) % kRingSize == s_tail % kRingSize; }

void writedump_line(uint32_t stamp, uint8_t port, uint8_t value) {
  // The environment is read once, on the first push. Until then plain is 0, which makes
  // chipwrite_push_plain refuse and sends that push here; with a dump open plain stays 0, so later
  // pushes keep coming this way.
  if (!s_writedump_looked) {
    s_writedump_looked = true;
    const char* path = getenv("DURAVUR_AUDIO_WRITEDUMP");
    if (path && path[0]) s_writedump = duravur_open_trace_file(path, "w");
    g_chipw_ring.plain = s_writedump == nullptr;
  }
  if (!s_writedump) return;
  unsigned long f = (unsigned long)g_snd_frame;
  if (port == CHIPW_PORT_PSG) {
    fprintf(s_writedump, "f=%lu sl=%u PSG $%02X mc=%lu wf=%lu pcz=$%04X\n", f, g_snd_line, value,
            (unsigned long)stamp, f, g_snd_pcz);
  } else {
    fprintf(s_writedump, "f=%lu sl=%u FM  p%u $%02X mc=%lu wf=%lu pcz=$%04X\n", f, g_snd_line, port, value,
            (unsigned long)stamp, f, g_snd_pcz);
  }
}

// End of the ascending run that starts at i.
inline size_t run_end(const AudioFrameEvent* a, size_t i, size_t n) {
  size_t j = i + 1;
  while (j < n && a[j - 1].stamp <= a[j].stamp) ++j;
  return j;
}

// Stable merge of two adjacent runs: on equal stamps the left run goes first.
void merge_runs(const AudioFrameEvent* a, size_t na, const AudioFrameEvent* b, size_t nb, AudioFrameEvent* out) {
  size_t i = 0, j = 0, k = 0;
  while (i < na && j < nb) out[k++] = (b[j].stamp < a[i].stamp) ? b[j++] : a[i++];
  while (i < na) out[k++] = a[i++];
  while (j < nb) out[k++] = b[j++];
}
}  // namespace

void audio_event_push_origin(uint32_t stamp, uint8_t port, uint8_t value, uint8_t origin) {
  g_snd_line = stamp / kMasterPerLine;
  writedump_line(stamp, port, value);
  if (ring_full()) {
    s_overflow_count++;
    if (s_overflow_count <= kOverflowReports) {
      fprintf(stderr, "[audio-queue] OVERFLOW cap=%d head=%zu tail=%zu\n", (int)kRingSize, (size_t)s_head,
              (size_t)s_tail);
    }
    return;
  }
  s_ring[s_head] = ChipWriteEvent{stamp, port, value, origin, 0};
  s_head = (s_head + 1) % kRingSize;
}

// Adding the ring size first handles a head that has wrapped: head 5 and tail 262,140 give 9
// waiting.
size_t chipwrite_pending() { return size_t((s_head + kRingSize - s_tail) % kRingSize); }

size_t chipwrite_peek(ChipWriteEvent* out, size_t max) {
  size_t n = chipwrite_pending();
  if (n > max) n = max;
  for (size_t i = 0; i < n; ++i) out[i] = s_ring[(s_tail + i) % kRingSize];
  return n;
}

void chipwrite_clear() { s_head = s_tail = 0; }

bool chipwrite_restore(const ChipWriteEvent* events, size_t n) {
  // A count equal to the ring size would make the ring look empty. A null pointer is accepted with
  // n = 0, which just empties the ring.
  if (n >= kRingSize || (n > 0 && !events)) return false;
  for (size_t i = 0; i < n; ++i) {
    s_ring[i] = events[i];
    s_ring[i].unused = 0;
  }
  s_tail = 0;
  s_head = n;
  return true;
}

uint64_t chipwrite_overflow_count() { return s_overflow_count; }
uint64_t chipwrite_head() { return s_head; }
uint64_t chipwrite_tail() { return s_tail; }

size_t chipwrite_drain(AudioFrameEvent* out, size_t max) {
  size_t n = 0;
  while (s_tail != s_head && n < max) {
    const ChipWriteEvent& e = s_ring[s_tail];
    out[n] = AudioFrameEvent{e.stamp, e.port, e.value, e.origin, 0, (uint32_t)n};
    ++n;
    s_tail = (s_tail + 1) % kRingSize;
  }
  s_tail = s_head;
  return n;
}

size_t chipwrite_requeue_late(const AudioFrameEvent* events, size_t n, uint32_t frame_end) {
  for (size_t i = 0; i < n; ++i) {
    if (ring_full()) {
      s_overflow_count++;
      return i;
    }
    const AudioFrameEvent& e = events[i];
    // Clamping before the subtraction keeps an early stamp from wrapping: with frame_end 896,040,
    // stamp 896,100 becomes 60 and stamp 896,030 becomes 0.
    uint32_t stamp = (e.stamp > frame_end ? e.stamp : frame_end) - frame_end;
    s_ring[s_head] = ChipWriteEvent{stamp, e.port, e.value, e.origin, 0};
    s_head = (s_head + 1) % kRingSize;
  }
  return n;
}

AudioFrameEvent* audio_frame_list() { return s_frame_list; }

void audio_event_order_list(AudioFrameEvent* list, AudioFrameEvent* scratch, size_t count, bool pair_guard) {
  if (pair_guard) {
    // Walking backwards, each part remembers the stamp of the nearest data
    // write after the current entry; an address write takes it (and clears it),
    // so it is never ordered after the data write that follows it.
    bool have[2] = {false, false};
    uint32_t data_stamp[2] = {0, 0};
    for (size_t i = count; i-- > 0;) {
      AudioFrameEvent& e = list[i];
      if (e.port > 3) continue;
      // Ports 0 and 1 give part 0, ports 2 and 3 part 1. An address stamped 100 followed by its
      // data stamped 90 is restamped 90, and the stable sort then keeps it first.
      int part = e.port >> 1;
      if (e.port & 1) {
        have[part] = true;
        data_stamp[part] = e.stamp;
      } else if (have[part]) {
        e.stamp = data_stamp[part];
        have[part] = false;
      }
    }
  }
  if (count < 2) return;
  if (run_end(list, 0, count) == count) return;  // already ordered: one run

  // Bottom-up merge of ascending runs between the list and the scratch array.
  AudioFrameEvent* src = list;
  AudioFrameEvent* dst = scratch;
  // Stamps 5 9 3 7 4 form three runs; the first pass leaves 3 5 7 9 and 4, the second a single
  // run.
  for (;;) {
    size_t runs = 0;
    size_t i = 0;
    while (i < count) {
      size_t a_end = run_end(src, i, count);
      if (a_end == count) {
        memcpy(dst + i, src + i, (count - i) * sizeof(AudioFrameEvent));
        ++runs;
        break;
      }
      size_t b_end = run_end(src, a_end, count);
      merge_runs(src + i, a_end - i, src + a_end, b_end - a_end, dst + i);
      ++runs;
      i = b_end;
    }
    AudioFrameEvent* t = src;
    src = dst;
    dst = t;
    if (runs <= 1) break;
  }
  // After an odd number of passes the result lies in the scratch array.
  if (src != list) memcpy(list, src, count * sizeof(AudioFrameEvent));
}

void audio_event_order(size_t count, bool pair_guard) {
  if (count > kChipFrameListSize) count = kChipFrameListSize;
  audio_event_order_list(s_frame_list, s_frame_merge, count, pair_guard);
}

size_t chipwrite_spread(const AudioFrameEvent* list, size_t n, uint32_t frame_end) {
  size_t kept = 0;
  for (size_t i = n; i-- > 0;) {
    if (list[i].stamp <= frame_end) {
      kept = i + 1;
      break;
    }
  }
  // Address 896,030 and data 896,050 around a frame end of 896,040 are requeued together as 0 and
  // 10, so the pair is not split between frames.
  if (kept > 0 && chipw_is_ym_address(list[kept - 1].port)) --kept;
  chipwrite_requeue_late(list + kept, n - kept, frame_end);
  return kept;
}
