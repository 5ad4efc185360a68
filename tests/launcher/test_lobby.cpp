// The lobby (page 7) over a scripted netplay table: the room snapshot, the
// seat moves a drop asks for, the input delay PLAY fixes, the launch of a
// ready match, the page's layout and windows, the match settings and the
// "Lobby Mods" window. The ImGui clock is the page's clock; no test opens a
// socket.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "drawn_text.h"
#include "fake_mod_provider.h"
#include "fake_netplay.h"
#include "launcher/netplay/lobby_views.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/pick_request.h"
#include "launcher_frames.h"
#include "launcher_test_util.h"

namespace {

// FakeNetplay with the room's slots, each switched on by a group.
struct Room : FakeNetplay {
  // The cast goes through FakeNetplay first, the type the table's user pointer was made from, and
  // only then down to Room. A direct cast from void* to Room would depend on where the base sits
  // inside the object.
  static Room* R(void* u) { return static_cast<Room*>(static_cast<FakeNetplay*>(u)); }
  // Every logging slot writes to the one list, so a test that compares the whole list checks the
  // order of calls as well as their arguments.
  void log(const std::string& line) { calls.push_back(line); }

  // The position in this list is only the index get_member takes. The seat comes from each
  // record's own slot, so a list of two may hold slots 0 and 2.
  std::vector<NetplayMember> members;
  int in_room = 1, host = 0, max_players = 0, spectators = 0, spectator_cap = 0, spectator_first = 0, type = 0;
  // The slots are lambdas without captures, because the table holds plain function pointers. They
  // read the fields when called, so a test may change a field after this and the next frame sees
  // it.
  void with_room() {
    table.in_lobby = [](void* u) { return R(u)->in_room; };
    table.is_host = [](void* u) { return R(u)->host; };
    table.member_count = [](void* u) { return int(R(u)->members.size()); };
    table.get_member = [](void* u, int i, NetplayMember* out) {
      // An index outside the list answers 0 and leaves the output record untouched.
      if (i < 0 || i >= int(R(u)->members.size())) return 0;
      *out = R(u)->members[size_t(i)];
      return 1;
    };
    // Gives the room's size as the room states it. 0 stands for a room that states none, which
    // makes the snapshot fall back on the model's player count.
    table.room_max_players = [](void* u) { return R(u)->max_players; };
    table.spectators_enabled = [](void* u) { return R(u)->spectators; };
    table.spectator_capacity = [](void* u) { return R(u)->spectator_cap; };
    table.spectator_slot = [](void* u, int i) { return R(u)->spectator_first + i; };
    table.lobby_type = [](void* u) { return R(u)->type; };
  }
  // Builds a seated, ready guest unless told otherwise. Everything not set here is zero, so mod,
  // BIOS and memory card reports count as absent until a test fills them in.
  static NetplayMember member(int slot, const char* name, int ready = 1, int is_host = 0, int local = 0) {
    NetplayMember r{};
    r.slot = slot;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.ready = ready;
    r.is_host = is_host;
    r.is_local = local;
    // -1 marks a round trip that is not known; the start sequence leaves such members out when it
    // looks for the largest one.
    r.latency_ms = -1;
    return r;
  }
  // Seat moves.
  int move_answer = 0, slot_answer = 0, swap_answer = 0, can_spectate = -1;  // -1: no host_can_spectate slot
  // Each request is logged before it is answered, so a refused move still shows up in the calls.
  // An answer of 0 accepts, and the tests use 1 for a refusal.
  void with_moves() {
    table.move_member = [](void* u, int from, int to) {
      R(u)->log("move_member " + std::to_string(from) + " " + std::to_string(to));
      return R(u)->move_answer;
    };
    table.request_slot = [](void* u, int slot) {
      R(u)->log("request_slot " + std::to_string(slot));
      return R(u)->slot_answer;
    };
    table.request_swap = [](void* u, int slot) {
      R(u)->log("request_swap " + std::to_string(slot));
      return R(u)->swap_answer;
    };
    // Installs the slot but never removes one that an earlier call put there. A test that goes
    // through several cases has to clear host_can_spectate itself before calling this again.
    if (can_spectate >= 0) table.host_can_spectate = [](void* u) { return R(u)->can_spectate; };
  }
  // Match start and launch.
  int start_answer = 0, ready = 0, missing = 0;
  // Handed to the launcher byte for byte. It starts zeroed, and with its ready field at 0
  // np_try_launch does nothing.
  NetplayLaunchDescriptor descriptor{};
  // Installs the slots PLAY and the launch go through. The setters only log, so the order in which
  // PLAY sends the settings can be read back.
  void with_start() {
    table.set_rollback = [](void* u, int on) { R(u)->log("set_rollback " + std::to_string(on)); };
    table.set_input_delay = [](void* u, int d) { R(u)->log("set_input_delay " + std::to_string(d)); };
    table.set_input_prediction = [](void* u, int p) { R(u)->log("set_input_prediction " + std::to_string(p)); };
    table.set_local_mods_ready = [](void* u, int r) { R(u)->log("set_local_mods_ready " + std::to_string(r)); };
    // Answers from a plain number here, while with_mods installs a version that counts the plan.
    // Whichever of the two is called last decides.
    table.missing_mod_count = [](void* u) { return R(u)->missing; };
    table.start_match = [](void* u, const LauncherSettings*) {
      R(u)->log("start_match");
      return R(u)->start_answer;
    };
    table.launch_ready = [](void* u) { return R(u)->ready; };
    table.get_launch_descriptor = [](void* u, NetplayLaunchDescriptor* out) {
      *out = R(u)->descriptor;
      // Answers 1 even for a zeroed descriptor, so it is the descriptor's own ready field that has
      // to stop the launch.
      return 1;
    };
    table.ack_launch = [](void* u) { R(u)->log("ack_launch"); };
  }
  // Match settings read from the room.
  int delay = 6, prediction = 10;
  // Only the two getters. A test that also wants to see what is sent adds with_setters.
  void with_settings() {
    table.get_input_delay = [](void* u) { return R(u)->delay; };
    table.get_input_prediction = [](void* u) { return R(u)->prediction; };
  }
  // Swap requests.
  int pending = 0, pending_slot = -1;
  void with_swaps() {
    // Name and slot are filled in even when nothing is pending, so only the return value tells
    // whether there is a request. The asker is always Bob.
    table.pending_swap_request = [](void* u, char* name, size_t size, int* slot) {
      std::snprintf(name, size, "%s", "Bob");
      *slot = R(u)->pending_slot;
      return R(u)->pending;
    };
    table.answer_swap_request = [](void* u, int accept) {
      R(u)->log("answer_swap_request " + std::to_string(accept));
      // Answering takes the request away, as otherwise the next frame would find it again. A test
      // that wants a second request sets pending once more.
      R(u)->pending = 0;
    };
  }
  // The lobby's mod plan.
  std::vector<NetplayLobbyMod> mods;
  void with_mods() {
    // The mod plan is read live from the list, so a test can replace the list between frames and
    // the windows follow.
    table.lobby_mod_count = [](void* u) { return int(R(u)->mods.size()); };
    table.get_lobby_mod = [](void* u, int i, NetplayLobbyMod* out) {
      if (i < 0 || i >= int(R(u)->mods.size())) return 0;
      *out = R(u)->mods[size_t(i)];
      return 1;
    };
    // Counts the plan's entries that are not installed, which keeps the number in step with the
    // list. Alpha missing and Beta installed gives 1.
    table.missing_mod_count = [](void* u) {
      int n = 0;
      for (const NetplayLobbyMod& m : R(u)->mods) n += !m.installed;
      return n;
    };
  }
  // Connection types: {id, name} entries and the current id.
  std::vector<std::pair<int, std::string>> conn_types;
  // An id from the first half of an entry, not an index into the list. It may name no entry at
  // all, which is how the unsupported case is made.
  int conn_now = 0;
  void with_connection_types() {
    table.connection_type_count = [](void* u) { return int(R(u)->conn_types.size()); };
    // Does no range check, so the caller has to stay below the count. The text returned belongs to
    // the list entry and lasts only as long as the list is left unchanged.
    table.connection_type_name = [](void* u, int i, int* id) {
      *id = R(u)->conn_types[size_t(i)].first;
      return R(u)->conn_types[size_t(i)].second.c_str();
    };
    table.get_connection_type = [](void* u) { return R(u)->conn_now; };
    // Logs the request without changing conn_now, so the combo goes on showing the old entry after
    // a pick.
    table.set_connection_type = [](void* u, int id) { R(u)->log("set_connection_type " + std::to_string(id)); };
  }
  // Whatever the match settings send.
  void with_setters() {
    // Unlike a real room, these setters keep nothing: the values sent are visible in the calls and
    // do not come back through the getters.
    table.set_input_delay = [](void* u, int d) { R(u)->log("set_input_delay " + std::to_string(d)); };
    table.set_input_prediction = [](void* u, int p) { R(u)->log("set_input_prediction " + std::to_string(p)); };
    table.set_multitap_analog = [](void* u, int on) { R(u)->log("set_multitap_analog " + std::to_string(on)); };
  }
  // Room addresses: -1 leaves a slot out.
  int detect = -1;
  // What the address slots hand out. An empty relay makes get_match_relay answer 0, while an empty
  // public_ip can still come with a successful answer.
  std::string public_ip, url, relay;
  bool url_slot = false;
  // The optional slots go back to null first and are then installed as the fields say. A case in a
  // loop therefore does not inherit a slot from the case before it.
  void with_addresses() {
    table.detect_public_address = nullptr;
    if (detect >= 0)
      table.detect_public_address = [](void* u, char* out, size_t size) {
        // Logged so that a test can count the lookups and see that drawing more frames does not
        // repeat them.
        R(u)->log("detect_public_address");
        std::snprintf(out, size, "%s", R(u)->public_ip.c_str());
        return R(u)->detect;
      };
    table.get_lobby_url = nullptr;
    if (url_slot) table.get_lobby_url = [](void* u) { return R(u)->url.c_str(); };
    table.get_match_relay = [](void* u, char* out, size_t size) {
      std::snprintf(out, size, "%s", R(u)->relay.c_str());
      return R(u)->relay.empty() ? 0 : 1;
    };
  }
  // Downloads of the plan's mods.
  int download_answer = 0;
  // Both download slots share one answer: 0 starts the download, -2 means one is already running,
  // and any other value used in the tests is a refusal.
  void with_downloads() {
    table.download_mod = [](void* u, int i) {
      R(u)->log("download_mod " + std::to_string(i));
      return R(u)->download_answer;
    };
    table.download_all_mods = [](void* u) {
      R(u)->log("download_all_mods");
      return R(u)->download_answer;
    };
  }
  // Builds one entry of the plan. The features are a comma-separated list of ids, and the status
  // carries the reason a mod cannot be used; the version is fixed at 1.0.
  static NetplayLobbyMod mod(const char* package, const char* name, int installed, const char* features = "",
                             const char* status = "") {
    NetplayLobbyMod m{};
    std::snprintf(m.package_id, sizeof m.package_id, "%s", package);
    std::snprintf(m.name, sizeof m.name, "%s", name);
    std::snprintf(m.version, sizeof m.version, "%s", "1.0");
    std::snprintf(m.features, sizeof m.features, "%s", features);
    std::snprintf(m.status, sizeof m.status, "%s", status);
    m.installed = installed;
    return m;
  }
};

// A model whose own copy of the game can launch.
void make_launchable(LauncherModel* m) {
  // The tests clear this one field to make the copy unusable and leave the others as they are.
  // Calling this function again makes the copy valid once more.
  m->rom_selected = 1;
  copy_str(m->rom_size_text, sizeof m->rom_size_text, "1 MiB");
  m->rom_verdict = kRomVerdictVerified;
  copy_str(m->rom_path, sizeof m->rom_path, "/roms/qd2.bin");
}

// Gives each test a launchable model tied to a fresh fake room. A test adds the groups of slots it
// needs, sets the fields, draws frames and then reads the drawn text or the logged calls.
class LobbyTest : public LauncherFrames {
 protected:
  void SetUp() override {
    // Half a second per frame, so a test can let time pass by counting frames: 20 frames are ten
    // seconds.
    ImGui::GetIO().DeltaTime = 0.5f;
    // The pages keep state outside the model, such as a dismissed window or a swap decline.
    // Without both resets a Later from one test would carry over into the next.
    np_pages_reset_for_tests();
    lobby_reset_for_tests();
    m_->netplay_enabled = 1;
    // The model keeps a pointer to the table inside np_, so slots installed later in a test take
    // effect at once.
    m_->netplay_callbacks = &np_.table;
    make_launchable(m_.get());
    np_.with_room();
  }
  LobbySnapshot snapshot() {
    LobbySnapshot s;
    // Not a pure read: it also writes the room size it finds into the model's lobby_room_size.
    np_lobby_snapshot(m_.get(), &np_.table, &s);
    return s;
  }
  // Reads what the last frame drew. It draws nothing itself, so a test must call frame() after a
  // change before looking here.
  DrawnText drawn() {
    DrawnText d;
    d.read();
    return d;
  }
  void click(const std::string& label) {
    frame();
    const ImVec2 at = drawn().at(label);
    // A label that is not on screen gives a negative position. The assertion leaves only this
    // helper, so the test itself carries on after the failure.
    ASSERT_GE(at.x, 0) << label;
    MouseFrames([&] { frame(); }).click(at);
  }
  Room np_;
};

// --- Snapshot ---

TEST_F(LobbyTest, SnapshotRoomSizeSpectatorsAndLinkedRooms) {
  struct Case {
    int max_players, spectators, capacity, first_spectator, type;
    // want_seats is what the page shows and want_remembered is what goes into the model. They
    // differ for the room of 12, which shows 8 seats but is remembered as 12.
    int want_seats, want_remembered, want_places, want_linked;
  };
  const Case cases[] = {
      {12, 0, 0, 0, 1, 8, 12, 0, 1},  // remembered unclamped, the linked test sees 12
      {4, 0, 0, 0, 1, 4, 4, 0, 1},    // four is linked
      {3, 0, 0, 0, 1, 3, 3, 0, 0},    // three is not
      {4, 1, 6, 8, 0, 4, 4, 4, 0},    // six spectator places become four
      {4, 1, 2, 0, 0, 4, 4, 0, 0},    // a first spectator slot of 0 means none
      {1, 0, 0, 0, 0, 2, 0, 0, 0},    // no size from the room, one player: two seats
  };
  // Matters for the last row only, where the room gives no size: the count then comes from the
  // model, and one player is raised to two seats.
  m_->players = 1;
  for (const Case& c : cases) {
    // Cleared for each case so that a size remembered from the row before cannot pass for this
    // row's. The last row expects it to stay 0.
    m_->lobby_room_size = 0;
    np_.max_players = c.max_players;
    np_.spectators = c.spectators;
    np_.spectator_cap = c.capacity;
    np_.spectator_first = c.first_spectator;
    np_.type = c.type;
    const LobbySnapshot s = snapshot();
    EXPECT_EQ(s.seat_count, c.want_seats) << c.max_players;
    EXPECT_EQ(m_->lobby_room_size, c.want_remembered) << c.max_players;
    EXPECT_EQ(s.spectator_capacity, c.want_places) << c.capacity;
    EXPECT_EQ(s.linked, c.want_linked) << c.max_players;
  }
}

TEST_F(LobbyTest, SnapshotSeatsAndWaitingLists) {
  np_.max_players = 4;
  // The host is deliberately not ready, to show that the waiting list passes over them.
  NetplayMember host = Room::member(0, "Hal", 0, 1, 1);
  NetplayMember files = Room::member(1, "Bob");
  files.mods_reported = 1;
  files.missing_files = 2;
  // Entries are package/feature pairs separated by semicolons. Through the provider below they
  // become the labels of the required resources, so "pk/tex" is shown as "Texture pack".
  std::snprintf(files.files_needed, sizeof files.files_needed, "%s", "pk/tex;pk/snd");
  NetplayMember waiting = Room::member(2, "Cy", 0);
  NetplayMember outside = Room::member(5, "Dee", 0);
  // Slot 3 has a record with an empty name, and slot 5 lies outside a room of four. Hal, Bob and
  // Cy are left as the three seated members.
  np_.members = {host, files, waiting, Room::member(3, "", 0), outside};
  FakeModProvider mods;
  mods.add_feature("pk", "tex", "Textures");
  mods.add_feature("pk", "snd", "Sounds");
  mods.add_resource("pk", "tex", "t", "Texture pack", true);
  mods.add_resource("pk", "snd", "s", "Sound bank", true);
  // The provider must be set before the snapshot is taken, since the labels in need_files are
  // looked up while it is being built.
  m_->mod_provider = &mods.table;
  const LobbySnapshot s = snapshot();
  EXPECT_EQ(s.seated, 3) << "the member in slot 5 of a 4-seat room is stored, not seated";
  EXPECT_TRUE(s.seat_present[5]);
  EXPECT_FALSE(s.seat_present[3]) << "a record without a name leaves the seat open";
  EXPECT_STREQ(s.not_ready, "Cy") << "the host never holds up the start; slot 5 is not listed";
  EXPECT_EQ(s.not_ready_count, 1);
  EXPECT_STREQ(s.need_files, "Bob (Texture pack, Sound bank)");
  EXPECT_EQ(s.need_files_count, 1);
  EXPECT_TRUE(s.is_host == 0) << "no is_host slot";
}

TEST_F(LobbyTest, SnapshotWaitingListIsCutAt159Characters) {
  np_.max_players = 8;
  // Eight names of 40 letters need 320 characters before any separators, twice what the list
  // holds. Nobody is the host, so all eight count as waiting.
  for (int i = 0; i < 8; ++i) np_.members.push_back(Room::member(i, std::string(40, char('a' + i)).c_str(), 0));
  const LobbySnapshot s = snapshot();
  // The count is kept apart from the text: it still says 8 although the names beyond the cut are
  // not listed.
  EXPECT_EQ(s.not_ready_count, 8);
  EXPECT_EQ(std::strlen(s.not_ready), 159u);
}

// --- Seat moves ---

struct Seats {
  NetplayMember seats[8]{};
  uint8_t present[8]{};
  NetplayMember watchers[4]{};
  uint8_t watching[4]{};
  // Four player seats from slot 0 and two spectator places from slot 8. The views point into this
  // object's own arrays, so a copy of a Seats would still show the seats of the original.
  LobbySeatView views[2] = {{seats, present, 4, 0, false, "P"}, {watchers, watching, 2, 8, true, "S"}};
  // Index and slot are the same number for player seats.
  void seat(int i, const char* name, bool host = false, bool local = false) {
    seats[i] = Room::member(i, name, 1, host, local);
    present[i] = 1;
  }
  void watch(int i, const char* name, bool local = false) {
    // Spectator slots start at 8, so place 0 is slot 8 and place 1 is slot 9.
    watchers[i] = Room::member(8 + i, name, 1, 0, local);
    watchers[i].is_spectator = 1;
    watching[i] = 1;
  }
};

TEST_F(LobbyTest, DropsAskForTheRightMove) {
  struct Case {
    const char* what;
    bool local_host;
    int local_seat;   // the local player's seat, or 8.. for a spectator place
    // Slots count from 0 and their labels from 1, so slot 2 is P3 and slot 3 is P4 in the
    // messages.
    int from, to;     // slots
    int can_spectate; // -1 no slot
    int answer;       // every slot's answer
    int size;         // payload bytes
    std::vector<std::string> calls;
    const char* status;
  };
  // A host moves anybody directly, a guest may only ask for themselves. An open seat leads to
  // request_slot and a taken one to request_swap. The last row is refused before any call, since
  // the swap would put the host among the spectators.
  const Case cases[] = {
      {"host moves P3 to open P4", true, 0, 2, 3, -1, 0, 4, {"move_member 2 3"}, ""},
      {"refused move", true, 0, 2, 3, -1, 1, 4, {"move_member 2 3"}, "Could not move Ann to P4."},
      {"three-byte payload", true, 0, 2, 3, -1, 0, 3, {}, ""},
      {"onto itself", true, 0, 2, 2, -1, 0, 4, {}, ""},
      {"guest onto an open seat", false, 1, 1, 3, -1, 0, 4, {"request_slot 3"}, ""},
      {"guest onto a taken seat", false, 1, 1, 2, -1, 0, 4, {"request_swap 2"}, ""},
      {"refused seat", false, 1, 1, 3, -1, 1, 4, {"request_slot 3"},
       "Could not move to P4 (seat refused by the host)."},
      {"guest drags somebody else", false, 1, 2, 3, -1, 0, 4, {}, ""},
      {"host into spectators, not allowed", true, 0, 0, 9, 0, 0, 4, {},
       "This room cannot run the match with the host in the spectator table."},
      {"host into spectators, allowed", true, 0, 0, 9, 1, 0, 4, {"move_member 0 9"}, ""},
      {"spectator onto the host's seat, not allowed", false, 8, 8, 0, 0, 0, 4, {},
       "This room cannot run the match with the host in the spectator table."},
  };
  for (const Case& c : cases) {
    // Built anew for each case: Hal in seat 0, Gus in 1, Ann in 2 and seat 3 open. Which of them
    // is the local player depends on the row.
    Seats s;
    s.seat(0, "Hal", true, c.local_host);
    s.seat(1, "Gus", false, !c.local_host && c.local_seat == 1);
    s.seat(2, "Ann");
    if (c.local_seat == 8) s.watch(0, "Sid", true);
    np_.calls.clear();
    np_.can_spectate = c.can_spectate;
    // with_moves leaves an existing slot in place, so without this a row with -1 would still see
    // the slot of an earlier row.
    np_.table.host_can_spectate = nullptr;
    np_.with_moves();
    np_.move_answer = np_.slot_answer = np_.swap_answer = c.answer;
    // Emptied so that a message from an earlier row cannot satisfy this one, and so that an
    // accepted move can be checked for leaving no message.
    m_->lobby_status[0] = 0;
    const LobbySeatView& target = c.to >= 8 ? s.views[1] : s.views[0];
    // The row is counted within its own table: slot 9 is row 1 of the spectators, slot 3 is row 3
    // of the players.
    const int row = c.to - target.first_slot;
    const int32_t from = c.from;
    // The payload is the source slot as a 32-bit number. With a size of 3 it is not a whole slot
    // number, and the drop has to be ignored even though the pointer is good.
    lobby_seat_drop(m_.get(), &np_.table, target, row, s.views, 2, c.local_host, &from, c.size);
    EXPECT_EQ(np_.calls, c.calls) << c.what;
    EXPECT_STREQ(m_->lobby_status, c.status) << c.what;
  }
}

TEST_F(LobbyTest, HostDragsAGuestByTheHandleOntoAnOpenSeat) {
  np_.with_moves();
  np_.host = 1;
  np_.max_players = 4;
  // Slots 1 and 3 are open. Ann sits in slot 2, so she is dragged from P3 to P4.
  np_.members = {Room::member(0, "Hal", 1, 1, 1), Room::member(2, "Ann")};
  m_->view = 7;
  frame();
  frame();
  const ImVec2 p3 = drawn().at("P3"), p4 = drawn().at("P4");
  ASSERT_GE(p3.x, 0);
  ASSERT_GE(p4.x, 0);
  ImGuiIO& io = ImGui::GetIO();
  // The handle lies left of the seat label, so the point is taken from the label's position and
  // not from fixed coordinates.
  const ImVec2 handle(p3.x - 30, p3.y + 4);
  // The mouse rests on the handle for one frame before the button goes down, so the press begins
  // on the handle.
  io.MousePos = handle;
  frame();
  io.MouseDown[0] = true;
  frame();
  // Six steps of 10 px to the right, each a sixth of the way down, end level with P4. The first
  // step already exceeds ImGui's default drag threshold of 6 px.
  for (int i = 1; i <= 6; ++i) {
    io.MousePos = ImVec2(handle.x + 10 * i, handle.y + (p4.y - p3.y) * i / 6);
    frame();
  }
  // The preview under the mouse: the place, the name and the state.
  const DrawnText dragging = drawn();
  // Each text is expected twice: once in Ann's row and once in the preview. A count of 1 would
  // mean that no preview was drawn.
  for (const char* shown : {"P3", "Ann", "Connected"}) EXPECT_EQ(dragging.count(shown), 2) << shown;
  // The drop is delivered in the frame that sees the button come up, so the call can be read only
  // after that.
  io.MouseDown[0] = false;
  frame();
  frame();
  EXPECT_EQ(np_.calls, std::vector<std::string>{"move_member 2 3"});
}

TEST_F(LobbyTest, OutsideARoomThePageOnlySaysItIsLeaving) {
  // A missing in_lobby slot counts as not being in a room, the same as an answer of 0.
  np_.table.in_lobby = nullptr;
  np_.with_swaps();
  // A request is waiting on purpose. Inside a room it would open the swap window, so its absence
  // shows that the page stops before it gets that far.
  np_.pending = 1;
  const std::string text = ui_.frame_text([&] { draw_lobby(m_.get(), ui_.theme); });
  EXPECT_EQ(text, "Leaving lobby\xE2\x80\xA6\n");
  EXPECT_TRUE(np_.calls.empty()) << "no window, no answer";
}

TEST_F(LobbyTest, ServerBrowserLaunchesAReadyMatch) {
  np_.with_start();
  // Replaces the slot from with_room. The player is outside any room, so it has to be the server
  // browser that notices the ready match.
  np_.table.in_lobby = [](void*) { return 0; };
  np_.ready = 1;
  // Both are needed: launch_ready says there is something to fetch, and the descriptor's own field
  // says that what was fetched is usable.
  np_.descriptor.ready = 1;
  launcher_model_set_view(m_.get(), LauncherView::netplay);
  frame();
  // Action 1 is the launch request left for the launcher's main loop, the same value a direct
  // np_try_launch sets.
  EXPECT_EQ(m_->action, 1);
  EXPECT_EQ(np_.calls, std::vector<std::string>{"ack_launch"});
}

TEST_F(LobbyTest, HostKicksAGuestAndLeavesTheLobby) {
  np_.host = 1;
  np_.max_players = 2;
  np_.members = {Room::member(0, "Hal", 1, 1, 1), Room::member(1, "Ann")};
  // Assigned after with_room, which leaves this slot alone. The lambda reaches the log through u
  // because it may not capture.
  np_.table.kick_member = [](void* u, int slot) { Room::R(u)->log("kick_member " + std::to_string(slot)); };
  np_.table.leave_lobby = [](void* u) {
    Room::R(u)->log("leave_lobby");
    // The fake really leaves, so the frames drawn after the click no longer find a room.
    Room::R(u)->in_room = 0;
  };
  m_->view = 7;
  frame();
  frame();
  // Two kick places: the host's own (a placeholder) and Ann's button, on her row.
  const ImVec2 ann = drawn().at("Ann");
  ASSERT_GE(ann.x, 0);
  ImGuiWindow* seats = window_named("lobby_seats");
  ASSERT_NE(seats, nullptr);
  // The kick places sit 28 px inside the right edge of the seat list. The height comes from Ann's
  // name, which selects her row and not the host's.
  click_at(seats->Pos.x + seats->Size.x - 28, ann.y + 2);
  EXPECT_EQ(np_.calls, std::vector<std::string>{"kick_member 1"});
  // Leave Lobby: a clean lobby state and the server browser.
  np_.calls.clear();
  m_->lobby_mods_open = 1;  // no provider: no window in the way
  // These fields are given values that leaving must clear, since checking for zero would prove
  // nothing if they were zero already.
  m_->lobby_room_size = 2;
  m_->lobby_is_lan = 1;
  ImGui::GetIO().DeltaTime = 0.5f;
  frame();
  const ImVec2 leave = drawn().at("Leave");
  ASSERT_GE(leave.x, 0);
  headless_click([&] { frame(); }, leave.x, leave.y);
  ASSERT_FALSE(np_.calls.empty());
  // Only the first call is checked, so leaving may be followed by other calls without failing the
  // test.
  EXPECT_EQ(np_.calls.front(), "leave_lobby");
  EXPECT_EQ(m_->lobby_room_size, 0);
  EXPECT_FALSE(m_->lobby_is_lan || m_->lobby_mods_open);
  EXPECT_EQ(m_->view, 3);
}

TEST_F(LobbyTest, GuestOffersTheirMemoryCardFromTheP2Row) {
  m_->profile = &kSystemProfilePsx;
  m_->disc_verdict = 1;
  m_->settings.memcard_enabled[0] = 1;
  // A check on the set-up itself: the system needs an accepted disc as well as the ROM, and
  // without a launchable model the rest would fail for an unrelated reason.
  ASSERT_TRUE(launcher_model_can_launch(m_.get()));
  np_.max_players = 2;
  NetplayMember me = Room::member(1, "Gus", 1, 0, 1);
  // The launcher can bring a card and there is one to bring. memcard_offered stays 0, so the click
  // has to turn the offer on.
  me.memcard_capable = me.has_memcard = 1;
  np_.members = {Room::member(0, "Hal", 1, 1), me};
  np_.table.set_local_memcard = [](void* u, int card, int offer) {
    Room::R(u)->log("set_local_memcard " + std::to_string(card) + " " + std::to_string(offer));
  };
  m_->view = 7;
  frame();
  frame();
  // find gives one entry per letter, so the last one is the "s" of Gus. Adding that letter's
  // width, the gap of 10 and half of the switch's 26 lands in the middle of the switch.
  const auto name = drawn().find("Gus");
  ASSERT_FALSE(name.empty());
  ImGuiWindow* seats = window_named("lobby_seats");
  ASSERT_NE(seats, nullptr);
  // The switch sits 10 px after the name, 26 px wide.
  const float after = name.back().pos.x + ImGui::CalcTextSize("s").x + 10 + 13;
  // The frames drawn so far have already reported the card, so the list is emptied to keep only
  // what happens around the click.
  np_.calls.clear();
  click_at(after, name[0].pos.y + ImGui::GetFontSize() / 2);
  // The steady reports carry -1 in the offer's place and the click carries 1. Filtering out the
  // former leaves exactly the one offer.
  std::vector<std::string> offers;
  for (const std::string& c : np_.calls)
    if (c != "set_local_memcard 1 -1") offers.push_back(c);
  EXPECT_EQ(offers, std::vector<std::string>{"set_local_memcard 1 1"});
  EXPECT_FALSE(np_.calls.empty()) << "every frame says whether the card is available";
}

TEST_F(LobbyTest, P2CardSwitchTellsWhoCanBringACardAndLetsTheHostAllowIt) {
  m_->profile = &kSystemProfilePsx;
  m_->disc_verdict = 1;
  np_.max_players = 2;
  // Does nothing, but its presence matters: the page takes a null slot to mean that the room has
  // no guest memory cards.
  np_.table.set_local_memcard = [](void*, int, int) {};
  np_.table.set_memcard_sharing = [](void* u, int allow) {
    Room::R(u)->log("set_memcard_sharing " + std::to_string(allow));
  };
  // Static because the slot below is a plain function pointer and cannot capture a local. It is
  // set for each case before the first frame.
  static int sharing;
  np_.table.memcard_sharing = [](void*) { return sharing; };
  struct Case {
    const char* what;
    bool host, own;  // the local player hosts; P2 is the local player
    // allowed is the host's switch for the whole room. The other three are what P2's own launcher
    // reports about itself.
    int allowed, capable, has_card, offered;
    const char* tip;
    const char* click;  // what a click sends; "" nothing
  };
  // An older launcher is named before the host's switch is, as the last row shows, and a click is
  // useful only where the host can change sharing. In the other rows the switch explains the state
  // and sends nothing.
  const Case cases[] = {
      {"card in, seen by a guest", false, false, 1, 1, 1, 1,
       "P2's memory card is in: Gus brings their slot-1 card and it becomes\nslot 2 for everyone this match. The "
       "host's slot-2 card is not used.\n",
       ""},
      {"card in, the host turns it off", true, false, 1, 1, 1, 1, "\nClick to turn it off.", "set_memcard_sharing 0"},
      {"older launcher", true, false, 1, 0, 0, 0, "Gus's launcher cannot bring a memory card (older build).", ""},
      {"card not offered", true, false, 1, 1, 1, 0,
       "Gus has a memory card but has not offered it. Only Gus can turn\nthat on.", ""},
      {"no card of their own", false, true, 1, 1, 0, 0,
       "No memory card enabled in your slot 1. Enable one on the\ndashboard to bring it to the match.", ""},
      {"no card, another row", true, false, 1, 1, 0, 0, "Gus has no slot-1 memory card to bring.", ""},
      {"cards turned off, the host allows them", true, false, 0, 1, 1, 1,
       "Guest memory cards are turned off by the host \xE2\x80\x94 the match uses the\nhost's slot choices "
       "only.\nClick to allow P2's card.",
       "set_memcard_sharing 1"},
      {"cards turned off, an older launcher", false, false, 0, 0, 0, 0,
       "Gus's launcher cannot bring a memory card (older build).", ""},
  };
  m_->view = 7;
  for (const Case& c : cases) {
    np_.host = c.host;
    sharing = c.allowed;
    // Exactly one of the two members is local: Gus when the row says own, and Hal when the row
    // says host. For a plain guest neither is marked.
    NetplayMember gus = Room::member(1, "Gus", 1, 0, c.own);
    gus.memcard_capable = c.capable;
    gus.has_memcard = c.has_card;
    gus.memcard_offered = c.offered;
    np_.members = {Room::member(0, "Hal", 1, 1, c.host), gus};
    frame();
    frame();
    const auto name = drawn().find("Gus");
    ASSERT_FALSE(name.empty()) << c.what;
    // The switch sits 10 px after the name, 26 px wide.
    const ImVec2 at(name.back().pos.x + ImGui::CalcTextSize("s").x + 10 + 13, name[0].pos.y + ImGui::GetFontSize() / 2);
    MouseFrames mouse([&] { frame(); });
    mouse.hover(at);
    const std::string text = frame_text();
    // Searched for as a part of the frame's text, so a row may give only the end of a longer
    // tooltip.
    EXPECT_NE(text.find(c.tip), std::string::npos) << c.what << "\n" << text;
    // Cleared after the hover so that only the click is left to account for an entry.
    np_.calls.clear();
    mouse.click(at);
    EXPECT_EQ(np_.calls, c.click[0] ? std::vector<std::string>{c.click} : std::vector<std::string>{}) << c.what;
  }
}

TEST_F(LobbyTest, GameRomWindowStaysAwayAfterLaterUntilACopyIsValid) {
  np_.max_players = 2;
  // The rest of the ROM fields stay valid, so this flag alone brings the window up.
  m_->rom_selected = 0;
  m_->view = 7;
  frame();
  frame();
  ASSERT_TRUE(popup_open("Game ROM needed"));
  EXPECT_NE(frame_text().find("Every player runs the match from their own copy of Quasar Drift 2. Select your ROM so "
                              "the match can start."),
            std::string::npos);
  click("Later");
  // Several frames, because the condition for the window still holds in each of them and only the
  // remembered Later keeps it closed.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_FALSE(popup_open("Game ROM needed")) << "Later keeps it away";
  // A valid copy forgets the Later; losing it again asks again.
  make_launchable(m_.get());
  // The page has to see the valid copy for at least one frame. Clearing the flag straight away
  // would leave the Later in force.
  frame();
  m_->rom_selected = 0;
  frame();
  frame();
  EXPECT_TRUE(popup_open("Game ROM needed"));
}

// --- PLAY ---

TEST_F(LobbyTest, AutomaticInputDelayAndPrediction) {
  struct Case {
    bool rollback;
    int latency, delay;
  };
  // The pairs sit on either side of a step: with rollback 49 ms gives 4 and 50 ms gives 5. Without
  // it, 1 ms still gives 4 and 34 ms gives 5, and 560 ms reaches 20, the top of the range.
  const Case delays[] = {{true, 49, 4},  {true, 50, 5},   {true, 199, 9},  {true, 200, 10}, {false, 0, 4},
                         {false, 1, 4},  {false, 34, 5},  {false, 100, 7}, {false, 560, 20}};
  for (const Case& c : delays) EXPECT_EQ(lobby_auto_input_delay(c.latency, c.rollback), c.delay) << c.latency;
  // The rows fit the delay plus 4 within 6 to 16: 2 gives 6, 10 gives 14, 14 would give 18 and is
  // cut to 16, and 1 would give 5 and is raised to 6.
  const int predictions[][2] = {{2, 6}, {10, 14}, {14, 16}, {1, 6}};
  for (const auto& p : predictions) EXPECT_EQ(lobby_auto_input_prediction(p[0]), p[1]) << p[0];
}

TEST_F(LobbyTest, StartSequenceUsesTheLargestKnownRoundTrip) {
  np_.with_start();
  NetplayMember me = Room::member(0, "Hal", 1, 1, 1);
  me.latency_ms = 500;  // the local player's own figure never counts
  NetplayMember a = Room::member(1, "Ann"), b = Room::member(2, "Bob");
  // Ann's round trip is unknown and Bob's is 30 ms, so 30 is the figure used. Without rollback
  // that gives a delay of 4; counting the local 500 would have given far more.
  a.latency_ms = -1;
  b.latency_ms = 30;
  np_.members = {me, a, b};
  m_->rollback = 0;
  // One mod is missing, which is why the room is told 0 for the local mods.
  np_.missing = 1;
  lobby_start_match(m_.get());
  // The whole list is compared, so the order is fixed too: the settings and the mod state reach
  // the room before start_match. Without rollback no prediction is sent.
  EXPECT_EQ(np_.calls, (std::vector<std::string>{"set_rollback 0", "set_input_delay 4", "set_local_mods_ready 0",
                                                 "start_match"}));
  EXPECT_STREQ(m_->lobby_status, "Starting match\xE2\x80\xA6");
  // Manual delay with rollback: the prediction follows the manual delay.
  np_.calls.clear();
  m_->rollback = 1;
  m_->manual_input_delay = 1;
  // A manual delay is not sent again here, so set_input_delay is absent from the calls below. The
  // automatic prediction is still worked out from it: 10 gives 14.
  m_->input_delay = 10;
  // Any answer but 0 is a refusal, and the status text has to change from "Starting match" to the
  // reason.
  np_.start_answer = 1;
  lobby_start_match(m_.get());
  EXPECT_EQ(np_.calls, (std::vector<std::string>{"set_rollback 1", "set_input_prediction 14",
                                                 "set_local_mods_ready 0", "start_match"}));
  EXPECT_STREQ(m_->lobby_status, "Could not start lobby (need at least two players, or server rejected start).");
}

TEST_F(LobbyTest, HostAloneSeesPlayDisabled) {
  // With the start slots installed, an empty call list shows that the button is disabled and not
  // that the room cannot start a match.
  np_.with_start();
  np_.host = 1;
  np_.max_players = 2;
  np_.members = {Room::member(0, "Hal", 1, 1, 1)};
  m_->view = 7;
  frame();
  const ImVec2 play = drawn().at("PLAY");
  ASSERT_GE(play.x, 0);
  MouseFrames mouse([&] { frame(); });
  mouse.click(play);
  EXPECT_TRUE(np_.calls.empty()) << "a disabled PLAY starts nothing";
  // The pointer is put on the button again and held for a frame, so the reason can appear as its
  // tooltip.
  ImGui::GetIO().MousePos = play;
  frame();
  EXPECT_NE(frame_text().find("Waiting for another player to join"), std::string::npos);
}

TEST_F(LobbyTest, FooterFollowsTheLocalPlayersRole) {
  FakeModProvider mods;
  m_->mod_provider = &mods.table;
  np_.max_players = 2;
  m_->view = 7;
  struct Case {
    bool host, launchable;
    int play;  // PLAY buttons
    // The texts expected on the page and those that must not be there. Each row lists the other
    // role's buttons as hidden.
    std::vector<const char*> shown, hidden;
  };
  const Case cases[] = {
      {true, true, 1, {"Settings", "Mods"}, {"Room Info", "View Mods", "Waiting for the host"}},
      {false, true, 0, {"Room Info", "View Mods", "Waiting for the host to start\xE2\x80\xA6"}, {"Select ROM"}},
      {false, false, 0, {"Select ROM\xE2\x80\xA6"}, {"Waiting for the host"}},
  };
  for (const Case& c : cases) {
    np_.host = c.host;
    np_.members = {Room::member(0, "Hal", 1, 1, c.host), Room::member(1, "Gus", 1, 0, !c.host)};
    m_->rom_selected = c.launchable;
    // Forgets the Later of an earlier round, so the ROM window opens again for the row without a
    // usable copy.
    lobby_reset_for_tests();
    frame();
    frame();
    // The window would cover the footer, so it is closed before the buttons are counted.
    if (!c.launchable) click("Later");
    frame();
    const DrawnText d = drawn();
    // Searching for "PLAY" also finds the start of "PLAYERS", so those headings are taken off
    // again.
    EXPECT_EQ(d.count("PLAY") - d.count("PLAYERS"), c.play) << c.host;
    for (const char* s : c.shown) EXPECT_TRUE(d.has(s)) << s;
    for (const char* s : c.hidden) EXPECT_FALSE(d.has(s)) << s;
  }
  // The guest's button opens the picker for their copy of the game.
  setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
  // The picker is one global object. It starts from a blank state so that what is checked below
  // can only come from this click.
  g_picker = BuiltinPickerState{};
  click("Select ROM\xE2\x80\xA6");
  // Removed right after the click, before the checks, so that the setting does not reach later
  // tests in the same process.
  unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
  EXPECT_TRUE(g_picker.open);
  EXPECT_STREQ(g_picker.title, "Select ROM");
  // Ends the pick without a file, so no open picker is left behind in the global.
  builtin_picker_finish(nullptr);
}

// --- Launch ---

TEST_F(LobbyTest, TryLaunchTakesTheDescriptorOnlyForAVerifiedCopy) {
  // The descriptor is still all zero here. The four attempts below use the same model one after
  // the other, so their order matters.
  np_.with_start();
  // A zero first word: nothing at all.
  np_try_launch(m_.get());
  EXPECT_TRUE(np_.calls.empty());
  EXPECT_EQ(m_->action, 0);
  // An invalid copy: refused, said, acknowledged.
  np_.descriptor.ready = 1;
  np_.descriptor.session = 77;
  // A byte deep inside the record gets a value, so the comparison at the end would notice a copy
  // that stops early.
  np_.descriptor.carried_b[103] = 0x5A;
  m_->rom_selected = 0;
  // Capture has to start before the attempt and is ended by reading it. The message goes to stderr
  // as well as to the lobby's status line.
  testing::internal::CaptureStderr();
  np_try_launch(m_.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "netplay: launch refused: no verified ROM selected\n");
  EXPECT_STREQ(m_->lobby_status, "Cannot start: select your ROM first.");
  // The refused launch is still acknowledged, so the netplay layer does not offer the same match
  // again and again.
  EXPECT_EQ(np_.calls, std::vector<std::string>{"ack_launch"});
  EXPECT_EQ(m_->action, 0);
  // Mods that cannot be prepared: not acknowledged, so the layer offers it again.
  make_launchable(m_.get());
  FakeModProvider mods;
  mods.error = "no space";
  // Makes only the preparation step fail, with the text in mods.error as its reason. The status
  // line shows that reason.
  mods.fail(FakeModProvider::kPrepareMatch);
  m_->mod_provider = &mods.table;
  np_.calls.clear();
  np_try_launch(m_.get());
  EXPECT_TRUE(np_.calls.empty());
  EXPECT_STREQ(m_->lobby_status, "Cannot start: no space");
  // The provider gets the path of the player's own copy, so the mods are prepared for the file
  // that will be launched.
  EXPECT_EQ(mods.calls_of(FakeModProvider::kPrepareMatch), std::vector<std::string>{"prepare_match /roms/qd2.bin"});
  // A valid copy: the whole descriptor, the acknowledgement, the launch.
  mods.fail(FakeModProvider::kPrepareMatch, false);
  np_try_launch(m_.get());
  // The settings hold a full copy of the record. A comparison of the bytes covers every field,
  // including ones this test does not name.
  EXPECT_EQ(std::memcmp(&m_->settings.netplay_launch, &np_.descriptor, sizeof np_.descriptor), 0);
  EXPECT_EQ(np_.calls, std::vector<std::string>{"ack_launch"});
  EXPECT_EQ(m_->action, 1);
}

// --- Page ---

TEST_F(LobbyTest, ChatGoesBelowTheSeatsUnder920Pixels) {
  np_.max_players = 2;
  HeadlessImGui& ui = ui_;
  // One pixel on either side of the switch: 919 stacks the chat below the seats, 920 puts it
  // beside them.
  for (float width : {919.0f, 920.0f}) {
    // Drawn twice, so the sizes read below come from a frame laid out after the change of width.
    for (int i = 0; i < 2; ++i)
      ui.frame([&] {
        // A child of fixed width stands in for the page area, so the layout reacts to this width
        // and not to the size of the whole window.
        ImGui::BeginChild("host", ImVec2(width, 700), false, ImGuiWindowFlags_NoScrollbar);
        draw_lobby(m_.get(), ui.theme);
        ImGui::EndChild();
      });
    ImGuiWindow* side = window_named("lobby_side");
    ImGuiWindow* seats = window_named("lobby_seats");
    ASSERT_NE(side, nullptr);
    ASSERT_NE(seats, nullptr);
    if (width < 920) {
      // Stacked, the side panel takes the full 919 px of width and has a fixed height.
      EXPECT_EQ(side->Size.y, 320) << width;
      EXPECT_EQ(side->Size.x, 919) << width;
      EXPECT_GT(side->Pos.y, seats->Pos.y + seats->Size.y) << width;
    } else {
      // Side by side, the panel takes 380 px and the seats 520. That makes 900 of the 920, with 20
      // left for the gap.
      EXPECT_EQ(side->Size.x, 380) << width;
      EXPECT_EQ(side->Pos.y, seats->Pos.y) << width;
      EXPECT_EQ(seats->Size.x, 520) << width;
    }
  }
}

TEST_F(LobbyTest, KeepMySeatDeclinesRequestsForThirtySeconds) {
  np_.with_swaps();
  np_.max_players = 2;
  m_->view = 7;
  np_.pending = 1;
  // Slot 1 is the asker's seat, and the window names it as P2.
  np_.pending_slot = 1;
  frame();
  frame();
  ASSERT_TRUE(popup_open("Swap seats?"));
  EXPECT_NE(frame_text().find("They are in P2; you would move there."), std::string::npos);
  click("Keep my seat");
  EXPECT_EQ(np_.calls, std::vector<std::string>{"answer_swap_request 0"});
  // Asserted, not merely expected: if the window were still open, the later checks for a silent
  // decline would mean nothing.
  ASSERT_FALSE(popup_open("Swap seats?"));
  // 10 s later (frames 0.5 s apart): declined without a window.
  for (int i = 0; i < 18; ++i) frame();
  // The first answer is dropped from the log, so the one checked next must come from the new
  // request.
  np_.calls.clear();
  np_.pending = 1;
  frame();
  frame();
  // The page has to answer by itself, since nothing was clicked. An unanswered request would leave
  // the other player waiting.
  EXPECT_EQ(np_.calls, std::vector<std::string>{"answer_swap_request 0"});
  EXPECT_FALSE(popup_open("Swap seats?"));
  // 31 s after Keep my seat: asked again.
  for (int i = 0; i < 40; ++i) frame();
  // The 18, 2 and 40 frames since the click come to 30 s at half a second each, and the two frames
  // below pass the limit.
  np_.calls.clear();
  np_.pending = 1;
  frame();
  frame();
  EXPECT_TRUE(np_.calls.empty());
  EXPECT_TRUE(popup_open("Swap seats?"));
}

TEST_F(LobbyTest, SwapRequestFromASpectatorSaysWhereTheyWatch) {
  np_.with_swaps();
  np_.max_players = 2;
  np_.spectators = 1;
  np_.spectator_cap = 2;
  // The room has two player seats and spectator places from slot 8, so slot 9 is the second place,
  // S2.
  np_.spectator_first = 8;
  np_.pending = 1;
  np_.pending_slot = 9;
  m_->view = 7;
  frame();
  frame();
  ASSERT_TRUE(popup_open("Swap seats?"));
  const std::string text = frame_text();
  EXPECT_NE(text.find("Bob wants to swap seats with you."), std::string::npos) << text;
  EXPECT_NE(text.find("They are watching from S2; you would move there and they would take your seat."),
            std::string::npos)
      << text;
  const DrawnText d = drawn();  // the title names it first, then the button
  // Takes the last match, because "Swap" also appears in the window's title. The first one would
  // click on the title bar.
  MouseFrames([&] { frame(); }).click(d.at("Swap", d.count("Swap") - 1));
  EXPECT_EQ(np_.calls, std::vector<std::string>{"answer_swap_request 1"});
  EXPECT_FALSE(popup_open("Swap seats?"));
}

TEST_F(LobbyTest, ModFilesWindowReopensOnlyWhenFilesAreAdded) {
  np_.with_mods();
  // Two seats and no members: the window depends on the local mods only, not on who else is in the
  // room.
  np_.max_players = 2;
  FakeModProvider mods;
  mods.add_feature("pk", "a", "A");
  mods.add_feature("pk", "b", "B");
  // Feature b has no resource yet, so one file is missing at first although both features are
  // enabled.
  mods.add_resource("pk", "a", "ra", "Ocean texture", true);
  m_->mod_provider = &mods.table;
  np_.mods = {Room::mod("pk", "Pack", 1, "a,b")};
  m_->view = 7;
  frame();
  frame();
  ASSERT_TRUE(popup_open("Mod files needed"));
  click("Later");
  ASSERT_FALSE(popup_open("Mod files needed"));
  // Two files now: asked again.
  mods.add_resource("pk", "b", "rb", "Wave sound", true);
  frame();
  frame();
  ASSERT_TRUE(popup_open("Mod files needed"));
  click("Later");
  // Back to one: not asked again.
  mods.resources["pk/b"].clear();
  // One file is still missing, the same as when Later was first pressed. Fewer files than were put
  // off is no reason to ask again.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_FALSE(popup_open("Mod files needed"));
}

TEST_F(LobbyTest, ModFilesWindowNamesEachFileAndItsState) {
  np_.with_mods();
  np_.max_players = 2;
  FakeModProvider mods;
  mods.add_feature("pk", "a", "A");
  mods.add_resource("pk", "a", "ra", "Ocean texture", true);
  // This resource already has a path but is not marked as accepted, so it stays in the list and is
  // offered as a change, not as a first choice.
  mods.add_resource("pk", "a", "rb", "Wave sound", true, "/games/sounds/waves.wav");
  m_->mod_provider = &mods.table;
  np_.mods = {Room::mod("pk", "Pack", 1, "a")};
  m_->view = 7;
  // The window stays open from the first round to the second, so only the sentence that depends on
  // the role has to change.
  for (bool host : {false, true}) {
    np_.host = host;
    frame();
    frame();
    ASSERT_TRUE(popup_open("Mod files needed")) << host;
    const std::string text = frame_text();
    for (const char* s : {"Ocean texture", "(Pack)", "Not selected", "Select file", "Wave sound", "waves.wav",
                          "Change file"})
      EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    // The folder must not appear anywhere in the frame, not just in the row of the file.
    EXPECT_EQ(text.find("/games/sounds"), std::string::npos) << "the file's name, not its path";
    EXPECT_NE(text.find(host ? "Mods enabled for this lobby use files from your own copy of other games."
                             : "The host enabled mods that use files from your own copy of other games."),
              std::string::npos)
        << host;
  }
}

TEST_F(LobbyTest, HeaderNamesTheEnabledMods) {
  FakeModProvider mods;
  m_->mod_provider = &mods.table;
  m_->view = 7;
  EXPECT_TRUE(shows("Mods: vanilla match"));
  mods.add_feature("pk", "wide", "Wide");
  // The last argument leaves Fog switched off. It is neither named nor counted, so the header must
  // not say "more".
  mods.add_feature("pk", "fog", "Fog", "", false);
  EXPECT_TRUE(shows("Mods: Wide"));
  EXPECT_FALSE(shows("more"));
  mods.add_feature("pk", "hud", "Hud");
  // The first enabled feature is named and the rest are counted: Wide and Hud give "+1", with Fog
  // still left out.
  EXPECT_TRUE(shows("Mods: Wide +1 more"));
}

// --- Match settings and mods ---

TEST_F(LobbyTest, GuestSettingsFollowTheRoomClamped) {
  np_.with_settings();
  // Each row is the room's delay and prediction, then the values the model must end up with. The
  // delay is held to 2 to 20 and the prediction to 2 to 16.
  const int cases[][4] = {{1, 30, 2, 16}, {25, 1, 20, 2}, {9, 12, 9, 12}};
  for (const auto& c : cases) {
    np_.delay = c[0];
    np_.prediction = c[1];
    // Drawn as a guest, the settings are taken from the room in every frame, which is why the
    // three cases need no reset between them.
    ui_.frame([&] { draw_lobby_match_settings(m_.get(), ui_.theme, &np_.table, false); });
    EXPECT_EQ(m_->input_delay, c[2]) << c[0];
    EXPECT_EQ(m_->input_prediction, c[3]) << c[1];
  }
  // The host reads them once per opening of the Settings window.
  g_lobby_settings_synced = false;
  np_.delay = 5;
  ui_.frame([&] { draw_lobby_match_settings(m_.get(), ui_.theme, &np_.table, true); });
  // The room changes after the first host frame. The second frame must keep 5, as otherwise a
  // value the host is editing would be overwritten by the room's.
  np_.delay = 7;
  ui_.frame([&] { draw_lobby_match_settings(m_.get(), ui_.theme, &np_.table, true); });
  EXPECT_EQ(m_->input_delay, 5);
}

TEST_F(LobbyTest, GuestModsWindowOffersTheRightDownload) {
  np_.with_mods();
  FakeModProvider mods;
  m_->mod_provider = &mods.table;
  // Opened through the model's flag, as the window is drawn here on its own without the lobby page
  // around it.
  m_->lobby_mods_open = 1;
  struct Case {
    std::vector<NetplayLobbyMod> plan;
    const char* want;
    const char* not_want;
  };
  // The brackets are how ImGui writes a button into its text log, so "[ Download ]" matches the
  // button and not the word in a sentence. The third row leaves off the closing bracket and so
  // rules out both buttons.
  const Case cases[] = {
      {{Room::mod("a", "Alpha", 0)}, "[ Download ]", "[ Download All ]"},
      {{Room::mod("a", "Alpha", 0), Room::mod("b", "Beta", 0)}, "[ Download All ]", "[ Download ]"},
      {{Room::mod("a", "Alpha", 0, "", "wrong image")}, "target a different dump", "[ Download"},
      {{Room::mod("a", "Alpha", 1)}, "You have every mod this lobby needs.", "unavailable"},
  };
  for (const Case& c : cases) {
    np_.mods = c.plan;
    std::string text;
    // The plan changes while the window is open, so several frames are drawn and only the text of
    // the last is judged.
    for (int i = 0; i < 3; ++i)
      text = ui_.frame_text([&] { draw_lobby_mods_popup(m_.get(), ui_.theme, &np_.table, false); });
    EXPECT_NE(text.find(c.want), std::string::npos) << c.want << "\n" << text;
    EXPECT_EQ(text.find(c.not_want), std::string::npos) << c.not_want << "\n" << text;
  }
}

TEST_F(LobbyTest, LocalMissingFilesOfInstalledModsOncePerLabel) {
  np_.with_mods();
  FakeModProvider mods;
  // The label is what repeats are judged by, not the id: of the two "Ocean texture" entries the
  // first one met, ra, is kept.
  mods.add_resource("pk", "a", "ra", "Ocean texture", true);
  mods.add_resource("pk", "b", "rb", "Ocean texture", true);  // same label in another feature
  mods.add_resource("pk", "b", "rc", "Sky texture", false);   // not required
  mods.add_resource("pk", "b", "rd", "Wave sound", true, "/w.wav");
  mods.resources["pk/b"].back().ok = 1;                       // satisfied
  mods.add_resource("pk", "c", "re", "Engine sound", true);
  mods.add_resource("qq", "d", "rf", "Crowd sound", true);
  m_->mod_provider = &mods.table;
  // The empty item between the two commas is to be skipped and must not end the list, since b and
  // c come after it.
  np_.mods = {Room::mod("pk", "Pack", 1, "a,,b,c"), Room::mod("qq", "Other", 0, "d")};  // Other is not installed
  std::vector<std::string> got;
  for (const LobbyMissingFile& f : lobby_local_missing_files(m_.get(), &np_.table))
    got.push_back(f.package_id + "/" + f.feature_id + "/" + f.resource.id + " " + f.mod_name);
  // Only ra and re are left: rb repeats a label, rc is optional, rd has an accepted file, and rf
  // belongs to a mod that is not installed.
  EXPECT_EQ(got, (std::vector<std::string>{"pk/a/ra Pack", "pk/c/re Pack"}));
}

TEST_F(LobbyTest, FilesLabelsSkipRepeatsEmptyAndSlashlessTokens) {
  // There is no provider here, so no resource labels can be found and the feature's id is used.
  // The empty and repeated entries and "junk", which has no slash, add nothing.
  EXPECT_EQ(lobby_files_labels(m_.get(), "pk/tex;;pk/tex;junk"), "tex");
  EXPECT_EQ(lobby_files_labels(m_.get(), ""), "");
}

TEST_F(LobbyTest, ConnectionTypeComboShowsTheCurrentEntryAndSetsTheChosenOne) {
  np_.with_connection_types();
  // Two entries share the id 1. The preview is expected to show the later one, Relay.
  np_.conn_types = {{0, "Auto"}, {1, "Direct"}, {1, "Relay"}};
  bool host = true;
  // host is captured by reference, so the loop below switches roles without a new lambda.
  auto frame = [&] { ui_.frame([&] { draw_lobby_match_settings(m_.get(), ui_.theme, &np_.table, host); }); };
  // The id 5 belongs to no entry, and the combo must say so and not fall back on the first one.
  const std::pair<int, const char*> previews[] = {{1, "Relay"}, {0, "Auto"}, {5, "Unsupported connection type"}};
  for (const auto& [current, preview] : previews) {
    np_.conn_now = current;
    frame();
    EXPECT_TRUE(drawn().has(preview)) << current;
  }
  // The host opens the combo and picks an entry; a guest's combo does nothing.
  for (bool as_host : {true, false}) {
    host = as_host;
    np_.conn_now = 0;
    np_.calls.clear();
    frame();
    MouseFrames mouse(frame);
    mouse.click(drawn().at("Auto"));
    frame();
    const ImVec2 direct = drawn().at("Direct");
    if (as_host) {
      ASSERT_GE(direct.x, 0) << "the combo opened";
    }
    // If a guest's combo opened all the same, its entry would be clicked too, so the check below
    // would catch a call sent by a guest.
    if (direct.x >= 0) mouse.click(direct);
    EXPECT_EQ(np_.calls, as_host ? std::vector<std::string>{"set_connection_type 1"} : std::vector<std::string>{})
        << as_host;
  }
}

TEST_F(LobbyTest, TypedDelayAndPredictionAreClampedAndSent) {
  np_.with_setters();
  struct Case {
    const char* what;
    int row;  // 0 the delay, 1 the prediction
    bool manual_delay, manual_prediction, rollback;
    const char* typed;
    // Both values are checked in each row, which shows that editing one field leaves the other at
    // its starting value of 6 or 10.
    int want_delay, want_prediction;
    const char* last_call;
  };
  // The last two rows type into a field that is switched off, by automatic delay or by rollback
  // being off. Nothing may change and nothing may be sent.
  const Case cases[] = {
      {"delay 0", 0, true, false, true, "0", 2, 10, "set_input_delay 2"},
      {"delay 25", 0, true, false, true, "25", 20, 10, "set_input_delay 20"},
      {"prediction 30", 1, false, true, true, "30", 6, 16, "set_input_prediction 16"},
      {"prediction 1", 1, false, true, true, "1", 6, 2, "set_input_prediction 2"},
      {"automatic delay", 0, false, false, true, "9", 6, 10, ""},
      {"prediction without rollback", 1, false, true, false, "9", 6, 10, ""},
  };
  auto frame = [&] { ui_.frame([&] { draw_lobby_match_settings(m_.get(), ui_.theme, &np_.table, true); }); };
  for (const Case& c : cases) {
    m_->input_delay = 6;
    m_->input_prediction = 10;
    m_->manual_input_delay = c.manual_delay;
    m_->manual_input_prediction = c.manual_prediction;
    m_->rollback = c.rollback;
    // Marks the room's values as already read, so the first frame does not count as a new opening
    // of the Settings window.
    g_lobby_settings_synced = true;
    np_.calls.clear();
    frame();
    // The field follows "(frames)" and the row's checkbox; a click selects its text.
    const ImVec2 frames = drawn().at("(frames)", c.row);
    ASSERT_GE(frames.x, 0) << c.what;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Steps over the text, one spacing, the checkbox, which is as wide as a frame is high, and
    // another spacing. The last 12 px reach into the field.
    const float x = frames.x - 2 + ImGui::CalcTextSize("(frames)").x + 2 * style.ItemSpacing.x +
                    ImGui::GetFrameHeight() + 12;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, frames.y);
    frame();
    // Press and release get a frame each; set within one frame, the click would not be seen.
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    // One character per frame, so each unfinished value is handled as well: "25" is first seen as
    // 2 and then as 25.
    for (const char* ch = c.typed; *ch; ++ch) {
      io.AddInputCharacter(*ch);
      frame();
    }
    headless_press_enter(frame);
    // Takes the pointer away so that the next row starts with nothing hovered.
    io.MousePos = ImVec2(-1, -1);
    frame();
    EXPECT_EQ(m_->input_delay, c.want_delay) << c.what;
    EXPECT_EQ(m_->input_prediction, c.want_prediction) << c.what;
    EXPECT_EQ(np_.calls.empty() ? std::string() : np_.calls.back(), c.last_call) << c.what;
    // Enter ends the edit: the value is sent once more.
    if (c.last_call[0]) {
      ASSERT_GE(np_.calls.size(), 2u) << c.what;
      // The last two calls carry the same value: one from the last character typed and one from
      // Enter.
      EXPECT_EQ(np_.calls[np_.calls.size() - 2], c.last_call) << c.what;
    }
    // Nothing outside the range ever reaches the room, not even while typing.
    const int hi = c.row == 0 ? 20 : 16;
    for (const std::string& call : np_.calls) {
      // The value is the number after the last space of the logged call.
      const int v = std::stoi(call.substr(call.rfind(' ') + 1));
      EXPECT_TRUE(v >= 2 && v <= hi) << c.what << ": " << call;
    }
  }
}

TEST_F(LobbyTest, MultitapAnalogRowOnlyWhenPadsMayBeAnalog) {
  np_.with_setters();
  struct Case {
    const SystemProfile* profile;
    int players;
    bool per_player;
    int default_mode;
    bool shown;
  };
  // The row shows for four players on this console when pads are set per player or the default
  // mode is 1. With mode 2 for everyone, with two players, or on the other system it stays away.
  const Case cases[] = {
      {&kSystemProfilePsx, 4, true, 2, true},        {&kSystemProfilePsx, 4, false, 1, true},
      {&kSystemProfilePsx, 4, false, 2, false},      {&kSystemProfilePsx, 2, true, 1, false},
      {&kSystemProfileDuravur, 4, true, 1, false},
  };
  for (const Case& c : cases) {
    m_->profile = c.profile;
    m_->players = c.players;
    m_->pad_type_from_profile = c.per_player;
    m_->default_pad_type = c.default_mode;
    const std::string text =
        ui_.frame_text([&] { draw_lobby_match_settings(m_.get(), ui_.theme, &np_.table, true); });
    EXPECT_EQ(text.find("Multitap analog (hack)") != std::string::npos, c.shown)
        << c.profile->id << " " << c.players << " " << c.per_player << " " << c.default_mode;
  }
  // The host's click stores and sends the switch; a guest's does nothing.
  m_->profile = &kSystemProfilePsx;
  // The pad settings are still those of the last case, with types set per player, so the system
  // and the player count are enough to bring the row back.
  m_->players = 4;
  // The guest goes first, while the switch is still off. After the host's click the stored 1 could
  // not show whether a guest had changed it.
  for (bool host : {false, true}) {
    np_.calls.clear();
    auto frame = [&] { ui_.frame([&] { draw_lobby_match_settings(m_.get(), ui_.theme, &np_.table, host); }); };
    frame();
    MouseFrames(frame).click(drawn().at("Multitap"));
    EXPECT_EQ(np_.calls, host ? std::vector<std::string>{"set_multitap_analog 1"} : std::vector<std::string>{});
    EXPECT_EQ(m_->settings.multitap_analog, host ? 1 : 0);
  }
}

TEST_F(LobbyTest, RoomPanelShowsTheAddressesOfTheRoom) {
  struct Case {
    const char* what;
    bool lan;
    // The room address as the model stores it, with the port after a colon. Without one the panel
    // shows 7777.
    const char* room;
    int detect;  // -1: no slot
    const char* public_ip;
    bool url_slot;
    const char* url;
    const char* model_url;
    const char* relay;
    // The search respects case: "Lobby Server" is the label, and "lobby server" in small letters
    // appears only when no server is known.
    std::vector<const char*> shown, hidden;
  };
  // The server given by the netplay layer wins over the one in the settings, which is used when
  // the layer has no such slot. A lookup that fails or returns nothing shows "Unavailable", even
  // if an address was written.
  const Case cases[] = {
      {"LAN with a port", true, "192.168.1.5:7000", 1, "203.0.113.9", false, "", "", "",
       {"LAN IP Address", "192.168.1.5", "7000", "203.0.113.9"}, {"Unavailable", "7777", "Lobby Server"}},
      {"LAN without a port", true, "10.0.0.2", -1, "", false, "", "", "", {"10.0.0.2", "7777", "Unavailable"}, {}},
      {"lookup failed", true, "10.0.0.2:7001", 0, "203.0.113.9", false, "", "", "", {"Unavailable"}, {"203.0.113.9"}},
      {"empty lookup", true, "10.0.0.2:7001", 1, "", false, "", "", "", {"Unavailable"}, {}},
      {"server named by the layer", false, "", -1, "", true, "wss://lobby.example", "http://mine", "",
       {"Lobby Server", "wss://lobby.example"}, {"http://mine", "Match Relay", "LAN IP Address"}},
      {"server of the settings", false, "", -1, "", false, "", "http://mine", "", {"http://mine"}, {"lobby server"}},
      {"no server and a relay", false, "", -1, "", true, "", "", "relay.example:3478",
       {"lobby server", "Match Relay", "relay.example:3478"}, {}},
  };
  for (const Case& c : cases) {
    m_->lobby_is_lan = c.lan;
    copy_str(m_->lan_room_address, sizeof m_->lan_room_address, c.room);
    copy_str(m_->lobby_url, sizeof m_->lobby_url, c.model_url);
    // The panel looks the address up once and remembers that in this flag, so each case has to
    // clear it to get its own lookup.
    m_->public_address_fetched = 0;
    np_.detect = c.detect;
    np_.public_ip = c.public_ip;
    np_.url_slot = c.url_slot;
    np_.url = c.url;
    np_.relay = c.relay;
    // Called after the fields are set, since detect and url_slot decide here which slots exist.
    np_.with_addresses();
    np_.calls.clear();
    // Three frames, so a panel that asked again in each one would show three calls below.
    for (int i = 0; i < 3; ++i) ui_.frame([&] { draw_lobby_room_panel(m_.get(), ui_.theme, &np_.table); });
    const DrawnText d = drawn();
    for (const char* s : c.shown) EXPECT_TRUE(d.has(s)) << c.what << ": " << s;
    for (const char* s : c.hidden) EXPECT_FALSE(d.has(s)) << c.what << ": " << s;
    if (c.detect >= 0) {
      EXPECT_EQ(np_.calls.size(), 1u) << c.what << ": the address is asked once";
    }
  }
}

TEST_F(LobbyTest, PageNotesFollowTheRoom) {
  // The BIOS and memory card notes need this system and an accepted disc. The rows that test them
  // call this first.
  auto psx = [](Room&, LauncherModel& m) {
    m.profile = &kSystemProfilePsx;
    m.disc_verdict = 1;
  };
  // Takes the record by value and returns the changed copy, so it can wrap a member inside an
  // initializer list.
  auto bios = [](NetplayMember r, int reported, int dump, int open) {
    r.bios_reported = reported;
    r.has_bios_dump = dump;
    r.uses_open_bios = open;
    return r;
  };
  auto card = [](NetplayMember r) {
    r.memcard_capable = r.has_memcard = r.memcard_offered = 1;
    return r;
  };
  // Captures nothing, so it converts to the plain function pointer the table needs.
  auto local_card = [](void* u, int card_in, int offer) {
    Room::R(u)->log("set_local_memcard " + std::to_string(card_in) + " " + std::to_string(offer));
  };
  struct Case {
    const char* what;
    // Changes the room and the model for one row, after the loop has put the defaults back. Some
    // of these functions hold references to the helpers above and so must not outlive this test.
    std::function<void(Room&, LauncherModel&)> set;
    const char* want;
    const char* not_want;
  };
  // In a linked room slots 0 and 1 are console A, and slots 2 and 3 are console B. A host that
  // sends no BIOS report counts as having no dump, and one guest without it is enough for
  // OpenBIOS.
  const Case cases[] = {
      {"linked room, console B empty",
       [](Room& r, LauncherModel&) {
         r.type = 1;
         r.members = {Room::member(0, "Hal", 1, 1), Room::member(1, "Gus")};
       },
       "Console B is empty \xE2\x80\x94 the match will start as a standard 2-player race.", ""},
      {"linked room, somebody on console B",
       [](Room& r, LauncherModel&) {
         r.type = 1;
         r.members = {Room::member(0, "Hal", 1, 1), Room::member(3, "Gus")};
       },
       "Console B \xE2\x80\x94 Players 3 & 4", "Console B is empty"},
      {"host without a BIOS report",
       [&](Room& r, LauncherModel& m) {
         psx(r, m);
         r.members = {Room::member(0, "Hal", 1, 1), bios(Room::member(1, "Gus"), 1, 1, 0)};
       },
       "Host has selected OpenBIOS for this session.", "All users agree"},
      {"everyone has the dump",
       [&](Room& r, LauncherModel& m) {
         psx(r, m);
         r.members = {bios(Room::member(0, "Hal", 1, 1), 1, 1, 0), bios(Room::member(1, "Gus"), 1, 1, 0)};
       },
       "All users agree on proprietary BIOS SCPH1001.bin for this session.", "OpenBIOS for this session"},
      {"a guest lacks the dump",
       [&](Room& r, LauncherModel& m) {
         psx(r, m);
         r.members = {bios(Room::member(0, "Hal", 1, 1), 1, 1, 0), bios(Room::member(1, "Gus"), 1, 0, 1)};
       },
       "1 or more users lacks proprietary BIOS, using OpenBIOS for this session instead.", "All users agree"},
      {"P2 brings a card",
       [&](Room& r, LauncherModel& m) {
         psx(r, m);
         r.table.set_local_memcard = local_card;
         r.members = {Room::member(0, "Hal", 1, 1), card(Room::member(1, "Gus"))};
       },
       "P2 (Gus) brings their memory card \xE2\x80\x94 it is slot 2 for everyone this match.", ""},
      {"guest cards turned off",
       [&](Room& r, LauncherModel& m) {
         psx(r, m);
         r.table.set_local_memcard = local_card;
         r.table.memcard_sharing = [](void*) { return 0; };
         r.members = {Room::member(0, "Hal", 1, 1), card(Room::member(1, "Gus"))};
       },
       "", "brings their memory card"},
      {"hosting from the spectator table",
       [](Room& r, LauncherModel&) {
         r.host = 1;
         NetplayMember me = Room::member(8, "Hal", 1, 1, 1);
         me.is_spectator = 1;
         r.members = {Room::member(0, "Gus"), me};
       },
       "You are hosting from the spectator table: you keep save states and the host controls", "still runs"},
      {"the host watches",
       [](Room& r, LauncherModel&) {
         NetplayMember host = Room::member(8, "Hal", 1, 1);
         host.is_spectator = 1;
         r.members = {Room::member(0, "Gus", 1, 0, 1), host};
       },
       "The host is spectating and still runs the match.", "You are hosting"},
  };
  m_->view = 7;
  for (const Case& c : cases) {
    // Puts everything a row may have changed in the room back, including the two table slots. A
    // sharing slot left over from one row would turn the cards off in the next.
    np_.members.clear();
    np_.max_players = 4;
    np_.type = np_.host = 0;
    np_.spectators = 1;
    np_.spectator_cap = 2;
    np_.spectator_first = 8;
    np_.table.set_local_memcard = nullptr;
    np_.table.memcard_sharing = nullptr;
    // The default system has no BIOS or card notes, so those appear only in rows that ask for the
    // other one.
    m_->profile = &kSystemProfileDuravur;
    c.set(np_, *m_);
    frame();
    const std::string text = frame_text();
    // An empty text means there is nothing to check, so a row can ask for a note, rule one out, or
    // do both.
    if (c.want[0]) {
      EXPECT_NE(text.find(c.want), std::string::npos) << c.what << "\n" << text;
    }
    if (c.not_want[0]) {
      EXPECT_EQ(text.find(c.not_want), std::string::npos) << c.what << "\n" << text;
    }
  }
}

TEST_F(LobbyTest, HostModsListSwitchesFeaturesAndTellsTheRoom) {
  FakeModProvider mods;
  mods.add_feature("pk", "wide", "Wide");
  mods.add_option("pk", "wide", "bars", "Side bars", kModOptionSwitch, "true");
  mods.add_option("pk", "wide", "tint", "Bar tint", kModOptionSwitch, "false");
  mods.add_feature("pk", "fog", "Fog", "", false);
  mods.add_option("pk", "fog", "thick", "Thickness", kModOptionSwitch, "false");
  // Debug overlay is on and Probe tool is off. Both are locked below, which shows that a locked
  // feature is listed only while it is on.
  mods.add_feature("pk", "dbg", "Debug overlay");
  mods.add_feature("pk", "probe", "Probe tool", "", false);
  // Puts the "!" mark next to the name, with the status text below as its tooltip.
  mods.feature("pk", "wide")->attention = 1;
  std::snprintf(mods.feature("pk", "wide")->status, sizeof mods.feature("pk", "wide")->status, "%s",
                "Needs the wide patch");
  mods.feature("pk", "dbg")->locked = mods.feature("pk", "probe")->locked = 1;
  // The fake only logs this. It is the message that lets the room know the host's choice of mods
  // has changed.
  np_.table.mod_plan_changed = [](void* u) { Room::R(u)->log("mod_plan_changed"); };
  m_->mod_provider = &mods.table;
  m_->lobby_mods_open = 1;
  auto frame = [&] { ui_.frame([&] { draw_lobby_mods_popup(m_.get(), ui_.theme, &np_.table, true); }); };
  // Draws one frame to take in the latest change and returns the text of the next one.
  auto text = [&] {
    frame();
    return ui_.frame_text([&] { draw_lobby_mods_popup(m_.get(), ui_.theme, &np_.table, true); });
  };
  std::string shown = text();
  for (const char* s : {"Wide", "!", "(pk 1.0)", "Side bars", "Bar tint", "Debug overlay"})
    EXPECT_NE(shown.find(s), std::string::npos) << s << "\n" << shown;
  // Fog is off, so its option is not listed. Probe tool is locked and off, so it does not appear
  // at all.
  for (const char* s : {"Thickness", "Probe tool"}) EXPECT_EQ(shown.find(s), std::string::npos) << s;
  // Developer features are hidden altogether when the provider hides them.
  mods.table.locked_mode = 1;
  EXPECT_EQ(text().find("Debug overlay"), std::string::npos);
  mods.table.locked_mode = 0;
  // The warning mark's tooltip.
  MouseFrames mouse(frame);
  frame();
  mouse.hover(drawn().at("!"));
  EXPECT_TRUE(drawn().has("Needs the wide patch"));
  mouse.move(ImVec2(-1, -1));
  // Switching a feature on tells the room and shows its options.
  auto click_switch = [&](const char* name) {
    frame();
    const ImVec2 at = drawn().at(name);
    ASSERT_GE(at.x, 0) << name;
    // The switch sits left of the name: one spacing back to its right edge, then half its width,
    // which equals the frame height.
    mouse.click(ImVec2(at.x - ImGui::GetStyle().ItemSpacing.x - ImGui::GetFrameHeight() / 2, at.y));
  };
  click_switch("Fog");
  EXPECT_EQ(mods.calls_of(FakeModProvider::kFeatureEnable), std::vector<std::string>{"feature_enable pk fog 1"});
  // The room is told once, after the provider has accepted the change.
  EXPECT_EQ(np_.calls, std::vector<std::string>{"mod_plan_changed"});
  EXPECT_NE(text().find("Thickness"), std::string::npos);
  // A refused switch says why and tells the room nothing.
  np_.calls.clear();
  mods.error = "disk full";
  // From here on the provider refuses. The next click tries to turn Fog off again, and the room
  // must not hear of a change that did not happen.
  mods.fail(FakeModProvider::kFeatureEnable);
  click_switch("Fog");
  EXPECT_TRUE(np_.calls.empty());
  EXPECT_NE(text().find("disk full"), std::string::npos);
}

TEST_F(LobbyTest, GuestDownloadAnswersReachTheModsWindow) {
  np_.with_mods();
  np_.with_downloads();
  np_.mods = {Room::mod("a", "Alpha", 0)};
  FakeModProvider mods;
  m_->mod_provider = &mods.table;
  m_->lobby_mods_open = 1;
  struct Case {
    const char* what;
    bool all;  // the Download button, else the row's arrow
    // Without the slot the answer is never read, so those rows must fail even though the answer of
    // 0 would mean success.
    bool slot;
    int answer;
    const char* status;
  };
  // Only -2 on a single mod gets the "already downloading" text. The other refusals share one
  // message, and a null slot is treated like a refusal.
  const Case cases[] = {
      {"row busy", false, true, -2, "Already downloading \xE2\x80\x94 let it finish, then get Alpha."},
      {"row refused", false, true, 1, "Could not start the download for Alpha."},
      {"row without the slot", false, false, 0, "Could not start the download for Alpha."},
      {"row started", false, true, 0, ""},
      {"all refused", true, true, 3,
       "The download did not start. Leave and re-join to be offered these mods, or install them yourself."},
      {"all without the slot", true, false, 0,
       "The download did not start. Leave and re-join to be offered these mods, or install them yourself."},
      {"all started", true, true, 0, ""},
  };
  auto frame = [&] { ui_.frame([&] { draw_lobby_mods_popup(m_.get(), ui_.theme, &np_.table, false); }); };
  for (const Case& c : cases) {
    // Puts back the slots that an earlier row may have removed, before this row decides whether to
    // remove them.
    np_.with_downloads();
    if (!c.slot) np_.table.download_mod = nullptr, np_.table.download_all_mods = nullptr;
    np_.download_answer = c.answer;
    // An old message is planted so that the empty status of a started download proves it was
    // cleared, not just never set.
    copy_str(m_->mod_status, sizeof m_->mod_status, "an earlier error");
    frame();
    frame();
    ImVec2 at;
    if (c.all) {
      const DrawnText d = drawn();  // the button comes after the note that names it
      at = d.at("Download", d.count("Download") - 1);
    } else {
      ImGuiWindow* list = window_named("lobby_plan_list");
      ASSERT_NE(list, nullptr);
      const ImVec2 name = drawn().at("Alpha");
      // The row's arrow is drawn at the right end of the list, so the point is measured from the
      // list's content edge at the height of the mod's name.
      at = ImVec2(list->ContentRegionRect.Max.x - 6, name.y + 2);
    }
    ASSERT_GE(at.x, 0) << c.what;
    MouseFrames(frame).click(at);
    EXPECT_STREQ(m_->mod_status, c.status) << c.what;
  }
}

TEST_F(LobbyTest, SeatAndFooterTooltipsSayWhy) {
  np_.max_players = 4;
  np_.spectators = 1;
  np_.spectator_cap = 2;
  np_.spectator_first = 8;
  NetplayMember files = Room::member(2, "Bob");
  files.mods_reported = 1;
  files.missing_files = 1;
  // No provider is set, so the tooltip falls back on the feature's id and says "tex".
  std::snprintf(files.files_needed, sizeof files.files_needed, "%s", "pk/tex");
  NetplayMember bios = Room::member(3, "Cy");
  bios.bios_reported = bios.uses_open_bios = 1;
  NetplayMember watcher = Room::member(8, "Sid");
  watcher.is_spectator = 1;
  np_.members = {Room::member(0, "Hal", 1, 1), Room::member(1, "Ann", 0), files, bios, watcher};
  // Does nothing when called. The slot is there because the host's row tooltips speak of kicking,
  // and no row here clicks.
  np_.table.kick_member = [](void*, int) {};
  m_->view = 7;
  struct Case {
    bool host;
    const char* row;  // a text of the row
    bool kick;        // hover the row's kick place, else the text itself
    const char* tip;
  };
  // The four player seats are taken, so the open seat is the second spectator place. Its tooltip
  // repeats the text already in the row.
  const Case cases[] = {
      {false, "Not ready", false, "Has not selected their copy of the game yet."},
      {false, "Needs files", false, "Has to select: tex"},
      {false, "Connected", false, "BIOS: OpenBIOS (no SCPH dump)"},
      {false, "Watching", false, "Runs the match in sync. Its controllers do not reach the game."},
      {false, "Ann", true, "Only the host can kick"},
      {true, "Ann", true, "Kick player"},
      {true, "Hal", true, "Cannot kick the host"},
      {true, "Open seat", true, "Open seat"},
      {false, "Room Info", false, "Room address and the settings the host chose"},
  };
  for (const Case& c : cases) {
    np_.host = c.host;
    // The host flag of the room and the local mark on Hal's record have to agree, as the page
    // reads both.
    np_.members[0].is_local = c.host;
    frame();
    frame();
    ImVec2 at = drawn().at(c.row);
    ASSERT_GE(at.x, 0) << c.row;
    if (c.kick) {
      ImGuiWindow* seats = window_named("lobby_seats");
      ASSERT_NE(seats, nullptr);
      at = ImVec2(seats->Pos.x + seats->Size.x - 28, at.y + 2);
    }
    // The tooltip adds one more occurrence of its text to the frame.
    auto occurrences = [&] {
      const std::string t = frame_text();
      int n = 0;
      // Moves on by one character after each match, so every occurrence is found.
      for (size_t at_ = t.find(c.tip); at_ != std::string::npos; at_ = t.find(c.tip, at_ + 1)) ++n;
      return n;
    };
    // Counted while the mouse is elsewhere. Simply finding the text would not do: "Open seat" is
    // on the page without any tooltip, so the count has to rise by one.
    const int before = occurrences();
    MouseFrames mouse([&] { frame(); });
    mouse.hover(at);
    EXPECT_EQ(occurrences(), before + 1) << c.row << " " << c.tip;
    // Moved off the page so that this tooltip is gone before the next row takes its first count.
    mouse.move(ImVec2(-1, -1));
  }
}

}  // namespace
