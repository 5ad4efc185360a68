// Guest bench for the boot and the game flow: fixture images, boot runs and
// the doubles of the routines the boot and the flow call.
#include "guestbench/boot_bench.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/boot.h"
#include "runtime/dispatch.h"
#include "runtime/frame.h"
#include "runtime/glue_helpers.h"

GbFlowScript g_gb_flow;
std::vector<uint32_t> g_gb_calls;

// Writes past the end of the image are dropped; the 16 and 32-bit writers go through here byte by
// byte, high byte first, and so share the limit.
void gb_put8(std::vector<uint8_t>& img, uint32_t a, uint8_t v) {
  if (a < img.size()) img[a] = v;
}
void gb_put16(std::vector<uint8_t>& img, uint32_t a, uint16_t v) {
  gb_put8(img, a, uint8_t(v >> 8));
  gb_put8(img, a + 1, uint8_t(v));
}
void gb_put32(std::vector<uint8_t>& img, uint32_t a, uint32_t v) {
  gb_put16(img, a, uint16_t(v >> 16));
  gb_put16(img, a + 2, uint16_t(v));
}

namespace {

// Both files are read once, on the first call. A file that cannot be opened gives an empty vector,
// and an address other than kGbZ80CopyStub selects the mailbox program.
const std::vector<uint8_t>& z80_stub(uint32_t address) {
  static const auto load = [](const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  static const std::vector<uint8_t> copy = load(QD2_Z80_COPY_STUB), mailbox = load(QD2_Z80_MAILBOX_STUB);
  return address == kGbZ80CopyStub ? copy : mailbox;
}

}  // namespace

size_t gb_z80_stub_size(uint32_t address) { return z80_stub(address).size(); }

std::vector<uint8_t> gb_fixture_image() {
  std::vector<uint8_t> img(kGbImageSize, 0);
  // Vectors: stack, reset, level 4 and level 6 into the trampolines.
  gb_put32(img, 0x000000, 0x00FFFE00);
  gb_put32(img, 0x000004, 0x00000200);
  gb_put32(img, 0x000070, 0x00FFF9FE);
  gb_put32(img, 0x000078, 0x00FF01EA);
  std::memcpy(&img[0x100], "DURAVUR         ", 16);
  // Reset set-up table.
  uint32_t a = 0x00028E;
  // The cursor a moves past each item, so the order and widths here are the table's layout: the
  // words end at $000294, the longs at $0002A8, the registers at $0002C0 and the whole table at
  // $0002FA.
  for (uint16_t w : {uint16_t(0x8000), uint16_t(0x3FFF), uint16_t(0x0100)}) gb_put16(img, a, w), a += 2;
  for (uint32_t l : {0xA00000u, 0xA11100u, 0xA11200u, 0xC00000u, 0xC00004u}) gb_put32(img, a, l), a += 4;
  const uint8_t regs[24] = {0x04, 0x04, 0x30, 0x3C, 0x07, 0x6C, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00,
                            0x81, 0x37, 0x00, 0x02, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x80};
  for (uint8_t r : regs) gb_put8(img, a++, r);
  gb_put32(img, a, 0x40000000), a += 4;  // VRAM write at 0
  // Z80 program: DI; LD SP,$1FF0; JR $ (then NOPs), 38 bytes.
  const uint8_t z80[6] = {0xF3, 0x31, 0xF0, 0x1F, 0x18, 0xFE};
  for (int i = 0; i < 38; ++i) gb_put8(img, a++, i < 6 ? z80[i] : 0x00);
  gb_put32(img, a, 0x81048F02), a += 4;  // register 1 $04, auto-increment 2
  gb_put32(img, a, 0xC0000000), a += 4;  // CRAM write at 0
  gb_put32(img, a, 0x40000010), a += 4;  // VSRAM write at 0
  for (uint8_t b : {0x9F, 0xBF, 0xDF, 0xFF}) gb_put8(img, a++, b);
  // Names, track table, demonstration list.
  std::memcpy(&img[kGbPlayer2NameRom], "PLAYER TWO  ", 12);
  std::memcpy(&img[kGbPlayer1NameRom], "PLAYER ONE  ", 12);
  for (uint32_t n = 0; n < 64; ++n) gb_put32(img, kGbTrackTable + 4 * n, kGbTrackRecords + 16 * n);
  for (uint32_t n = 0; n < 64; ++n) gb_put8(img, kGbDemoTrackList + n, uint8_t(n));
  for (uint32_t at : {kGbZ80CopyStub, kGbZ80MailboxStub}) {
    const std::vector<uint8_t>& z = z80_stub(at);
    for (size_t i = 0; i < z.size(); ++i) gb_put8(img, at + uint32_t(i), z[i]);
  }
  return img;
}

void gb_put_68k_standins(std::vector<uint8_t>& img) {
  for (uint32_t a : gb_double_addresses()) gb_put16(img, a, 0x4E75);  // RTS
  // Written after the loop because $01E764 is itself a double's address and has just received a
  // plain RTS.
  const uint16_t front[] = {0x33FC, 0x0000, 0x00FF, 0x23B2, 0x4E75};  // MOVE.W #0,$FF23B2; RTS
  for (size_t i = 0; i < 5; ++i) gb_put16(img, 0x01E764 + 2 * uint32_t(i), front[i]);
}

uint16_t gb_image_sum(const std::vector<uint8_t>& img) {
  uint16_t sum = 0;
  // The sum wraps at 16 bits and starts above the checksum word at $00018E, so sealing an image
  // does not change its sum.
  for (size_t a = 0x200; a + 1 < img.size() && a < 0x100000; a += 2) sum = uint16_t(sum + (img[a] << 8 | img[a + 1]));
  return sum;
}

void gb_seal(std::vector<uint8_t>& img, bool right) {
  gb_put16(img, 0x00018E, uint16_t(gb_image_sum(img) + (right ? 0 : 1)));
}

bool gb_boot(const std::vector<uint8_t>& img, std::function<void()> body) {
  if (body)
    g_gb_entry = [body] {
      body();
      for (;;) glue_wait_loop_yield();
    };
  else
    g_gb_entry = [] { vantor_call_addr(0x000200); };
  g_gb_vblank = [] { vantor_call_addr(0xFF01EA); };
  g_gb_hblank = [] { vantor_call_addr(0xFFF9FE); };
  return duravur_machine_boot(img.data(), img.size()) == 1;
}

int gb_frames(int n) { return gb_frames(n, {}); }

int gb_frames(int n, const std::vector<std::array<uint16_t, 2>>& pads) {
  int done = 0;
  for (; done < n; ++done) {
    SimInput in{};
    in.connected = 3;
    // pads is indexed from the start of this call, so a second call begins at pads[0] again.
    if (size_t(done) < pads.size()) {
      in.buttons[0] = pads[size_t(done)][0];
      in.buttons[1] = pads[size_t(done)][1];
    }
    duravur_sim_step(&in, nullptr, nullptr);
  }
  return done;
}

// ---------------------------------------------------------------- doubles

namespace {

size_t s_title_i, s_race_i, s_post_i;

// With the list {1, 0}, successive calls give 1, 0, 0: the index goes on counting, but the read is
// clamped to the last element.
template <typename T>
T take(const std::vector<T>& list, size_t& i) {
  if (list.empty()) return 0;
  const T v = list[i < list.size() ? i : list.size() - 1];
  ++i;
  return v;
}

void on_double(uint32_t address) {
  g_gb_calls.push_back(address);
  switch (address) {
    case 0x01E764:
      m68k_write16(gram::title_menu_result, take(g_gb_flow.title_menu_result, s_title_i));
      break;
    case 0x0064C2:
      m68k_write16(gram::race_over, take(g_gb_flow.race_over, s_race_i));
      break;
    case 0x020A62:
      glue_set<8>(g_cpu.D[0], take(g_gb_flow.post_race_d0, s_post_i));
      break;
    case 0x023586:
      for (size_t i = 0; i < g_gb_flow.password.size(); ++i) m68k_write8(g_cpu.A[0] + uint32_t(i), g_gb_flow.password[i]);
      break;
    default:
      break;
  }
  // The hook runs after the call is logged and the scripted result is stored, so it can overwrite
  // that result.
  if (g_gb_flow.on_call) g_gb_flow.on_call(address);
}

// Table handlers take no arguments, so the address is a template parameter and each double is an
// instance of its own.
template <uint32_t Address>
void dbl() {
  GLUE_ENTER();
  on_double(Address);
  GLUE_RTS(0);
}

constexpr std::array<DispatchEntry, 15> kDoubles{{
    {0x0064C2, dbl<0x0064C2>}, {0x01E764, dbl<0x01E764>}, {0x01F618, dbl<0x01F618>}, {0x01FD48, dbl<0x01FD48>},
    {0x020A62, dbl<0x020A62>}, {0x02147E, dbl<0x02147E>}, {0x023586, dbl<0x023586>}, {0x0234C6, dbl<0x0234C6>},
    {0x023BF2, dbl<0x023BF2>}, {0x024C76, dbl<0x024C76>}, {0x025144, dbl<0x025144>}, {0x0251D8, dbl<0x0251D8>},
    {0x0251F4, dbl<0x0251F4>}, {0x02522E, dbl<0x02522E>}, {0x025298, dbl<0x025298>},
}};
constexpr auto kBootTable = guest_merge_tables(kBootDispatch, kDoubles);
// Strict order also rules out two entries for one address; the binary search in gb_use_boot_table
// relies on it.
static_assert(guest_table_strictly_sorted(kBootTable));

}  // namespace

void gb_flow_reset() {
  g_gb_flow = GbFlowScript{};
  g_gb_calls.clear();
  // Without this a new script would be read from where the last one stopped.
  s_title_i = s_race_i = s_post_i = 0;
}

void gb_use_boot_table(const std::vector<DispatchEntry>& extra) {
  // Static, so the pointer given to gb_use_table stays valid after the return, until the next call
  // refills the vector.
  static std::vector<DispatchEntry> table;
  table.assign(kBootTable.begin(), kBootTable.end());
  for (const DispatchEntry& e : extra) {
    // Finds the first entry not below e.address: an equal one is replaced, otherwise e goes in
    // before it, which keeps the table sorted.
    auto it = std::lower_bound(table.begin(), table.end(), e.address,
                               [](const DispatchEntry& t, uint32_t a) { return t.address < a; });
    if (it != table.end() && it->address == e.address)
      *it = e;
    else
      table.insert(it, e);
  }
  gb_use_table(table.data(), uint32_t(table.size()));
  // Callees that are translated by now are called directly, not through the
  // table: the doubles (and the extra entries) stand in for them there too.
  for (const DispatchEntry& e : kDoubles) gb_override(e.address, e.fn);
  for (const DispatchEntry& e : extra) gb_override(e.address, e.fn);
}

const std::vector<uint32_t>& gb_double_addresses() {
  static const std::vector<uint32_t> v = [] {
    std::vector<uint32_t> a;
    for (const DispatchEntry& e : kDoubles) a.push_back(e.address);
    return a;
  }();
  return v;
}
