// Call records: a pool of recording doubles, each bound to one address.
#include "guestbench/call_log.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "guestbench/guestbench.h"
#include "runtime/glue_helpers.h"

// Hands out recording doubles from a fixed pool of 96 functions. Each one finds its address and
// pass in the slot of the same index, logs the call with its registers, runs the observer, then
// returns or forwards the call. Reset first, then bind recorders, run the guest code and read the
// log.
std::vector<GbCallRecord> g_gb_call_log;
std::function<void(const GbCallRecord&)> g_gb_call_observer;

namespace {

constexpr size_t kSlots = 96;
struct Slot {
  uint32_t address = 0;
  GbPass pass = GbPass::kReturn;
};
std::array<Slot, kSlots> s_slots;
size_t s_used = 0;

template <size_t I>
void recorder() {
  GLUE_ENTER();
  const Slot& s = s_slots[I];
  // Logged before the return or the tail dispatch, while A7 still points at the caller's return
  // address.
  g_gb_call_log.push_back({s.address, m68k_read32(g_cpu.A[7]), g_cpu});
  if (g_gb_call_observer) g_gb_call_observer(g_gb_call_log.back());
  if (s.pass == GbPass::kDispatch) {
    glue_tail(glue_in, s.address, nullptr);
    return;
  }
  GLUE_RTS(0);
}

template <size_t... I>
constexpr std::array<GuestFn, kSlots> make_pool(std::index_sequence<I...>) {
  return {recorder<I>...};
}
constexpr std::array<GuestFn, kSlots> kPool = make_pool(std::make_index_sequence<kSlots>{});

}  // namespace

void gb_calls_reset() {
  g_gb_call_log.clear();
  g_gb_call_observer = nullptr;
  // Slots are reused from 0, so a recorder obtained before the reset reports a new address once
  // its slot is filled again.
  s_used = 0;
}

GuestFn gb_recorder(uint32_t address, GbPass pass) {
  for (size_t i = 0; i < s_used; ++i)
    if (s_slots[i].address == address && s_slots[i].pass == pass) return kPool[i];
  if (s_used == kSlots) throw std::runtime_error("gb_recorder: no free slot");
  s_slots[s_used] = {address & 0xFFFFFF, pass};
  return kPool[s_used++];
}

void gb_record_calls(const std::vector<uint32_t>& addresses, GbPass pass) {
  for (uint32_t a : addresses) gb_override(a, gb_recorder(a, pass));
}

std::vector<std::pair<uint32_t, uint32_t>> gb_call_pairs(uint32_t lo, uint32_t hi) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.ret >= lo && r.ret < hi) out.emplace_back(r.address, r.ret);
  return out;
}
