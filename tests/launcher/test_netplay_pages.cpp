// The netplay pages before a room, drawn in the whole launcher frame over a
// scripted netplay table: the mode and sign-in pages with the name modal, the
// server browser with its settings file, the host, automatch and report
// prompts, and the status texts of the layer's error codes. The ImGui clock
// is the pages' clock; ports are tested through the probe seam, so no test
// opens a socket.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "drawn_text.h"
#include "fake_netplay.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/shell/model_actions.h"
#include "launcher_frames.h"
#include "launcher_test_util.h"

namespace {

// FakeNetplay with the slots of these pages, each switched on by a group.
struct Scripted : FakeNetplay {
  // The table hands its slots an untyped pointer that is taken here as a FakeNetplay*. The cast
  // goes back to that type first and then down to Scripted, because a void* may only be turned
  // back into the type it was made from.
  static Scripted* S(void* u) { return static_cast<Scripted*>(static_cast<FakeNetplay*>(u)); }
  // Appends to the list that the tests compare, in call order. Slots that are merely polled, such
  // as signin_state or is_connected, do not log, so the number of frames drawn does not change
  // what a test expects.
  void log(const std::string& line) { calls.push_back(line); }

  // Sign-in.
  int signin_available = 1, signin_state = 0;
  // The signed_in_name slot returns a pointer into this string, so the pointer holds only until
  // the string is next assigned.
  std::string signed_in_name;
  // The lambdas capture nothing, which lets them convert to plain function pointers, and they read
  // the fields through u on each call. A test may therefore change signin_state between frames
  // without installing the slots again.
  void with_signin() {
    table.signin_available = [](void* u) { return S(u)->signin_available; };
    table.start_signin = [](void* u) {
      S(u)->log("start_signin");
      return 0;
    };
    table.signin_state = [](void* u) { return S(u)->signin_state; };
    table.signed_in_name = [](void* u) { return S(u)->signed_in_name.c_str(); };
  }
  // Server connection and lobby list.
  int is_connected = 0;
  std::vector<NetplayLobbyInfo> lobbies;
  int join_answer = 0;
  int connecting = -1;  // -1: no is_connecting slot
  void with_server() {
    // The sign of connecting is read once, here, so a test that wants the slot must set the value
    // before calling with_server(). Later changes are seen only if the slot was installed.
    if (connecting >= 0) table.is_connecting = [](void* u) { return S(u)->connecting; };
    table.is_connected = [](void* u) { return S(u)->is_connected; };
    table.connect_server = [](void* u) { S(u)->log("connect_server"); };
    table.request_lobby_list = [](void* u) { S(u)->log("request_lobby_list"); };
    table.set_lobby_url = [](void* u, const char* url) { S(u)->log(std::string("set_lobby_url ") + url); };
    table.browser_start_a = [](void* u, int on) { S(u)->log("browser_start_a " + std::to_string(on)); };
    table.browser_start_b = [](void* u, int on) { S(u)->log("browser_start_b " + std::to_string(on)); };
    table.lobby_count = [](void* u) { return int(S(u)->lobbies.size()); };
    // A row outside the list answers 0 and leaves the output untouched. The join test uses this
    // with row 7 of a three-row list to get the "no longer available" status.
    table.get_lobby = [](void* u, int i, NetplayLobbyInfo* out) {
      if (i < 0 || i >= int(S(u)->lobbies.size())) return 0;
      *out = S(u)->lobbies[size_t(i)];
      return 1;
    };
    table.join_lobby = [](void* u, const char* id, const char* password, const char* bind) {
      S(u)->log(std::string("join_lobby ") + id + " [" + password + "] " + bind);
      return S(u)->join_answer;
    };
  }
  // Builds a list row with one player in it. The strings are cut to the size of their fields and
  // stay terminated. A size of 0 stands for a row that does not give its room size, which the
  // joining test expects to become 2.
  static NetplayLobbyInfo lobby(const char* id, const char* name, int locked = 0, int size = 2) {
    NetplayLobbyInfo row{};
    std::snprintf(row.id, sizeof row.id, "%s", id);
    std::snprintf(row.name, sizeof row.name, "%s", name);
    row.players = 1;
    row.room_size = size;
    row.has_password = locked;
    row.latency_ms = -1;
    return row;
  }
  // Hosting.
  int host_answer = 0;
  void with_hosting() {
    // Logs name, address with port, password in brackets, the LAN flag and the player limit, in
    // that order. The settings pointer is ignored, so no test here checks what is passed in it.
    table.host_lobby = [](void* u, const char* name, const char* address, const char* password,
                          const LauncherSettings*, int lan, int max_players) {
      S(u)->log(std::string("host_lobby ") + name + " " + address + " [" + password + "] " + std::to_string(lan) +
                " " + std::to_string(max_players));
      return S(u)->host_answer;
    };
    table.validate_name = [](void* u, const char* name) {
      S(u)->log(std::string("validate_name ") + name);
      return 0;
    };
  }
  // Automatch.
  int automatch_state = 0;
  NetplayMatchOffer offer{};
  void with_automatch() {
    table.automatch_state = [](void* u) { return S(u)->automatch_state; };
    // Copies the offer afresh on every call, so lowering offer.seconds_left in a test shows in the
    // next frame.
    table.get_automatch_offer = [](void* u, NetplayMatchOffer* out) {
      *out = S(u)->offer;
      return 1;
    };
    table.answer_automatch_offer = [](void* u, int accept) {
      S(u)->log("answer_automatch_offer " + std::to_string(accept));
    };
  }
  // Error codes.
  std::string error_code, matchmaking;
  int endpoint = -1;  // -1: no public_endpoint_found slot
  void with_errors() {
    table.last_error = [](void* u) { return S(u)->error_code.c_str(); };
    table.clear_error = [](void* u) { S(u)->log("clear_error"); };
    table.matchmaking_error = [](void* u) { return S(u)->matchmaking.c_str(); };
    // As with the connecting slot, endpoint must be set before with_errors() runs. Left at -1, the
    // table keeps no such slot from here, and the tests can cover the texts for a layer that
    // cannot answer the question.
    if (endpoint >= 0)
      table.public_endpoint_found = [](void* u) {
        S(u)->log("public_endpoint_found");
        return S(u)->endpoint;
      };
  }
};

// Probe answers: every port is free except those listed.
std::set<int> s_busy;
// Ports in the order they were asked, repeats included, so the size of the list is the number of
// probes made.
std::vector<int> s_probed;
// Stands in for the UDP probe through g_udp_port_probe. It returns true for a free port, and the
// answer depends on s_busy alone, not on what the machine running the tests has open.
bool fake_probe(int port) {
  s_probed.push_back(port);
  return s_busy.count(port) == 0;
}

// Each value the host hook was called with, in order: 1 for going online, 0 for leaving netplay.
std::vector<int> s_hook;
void on_hook(int on) { s_hook.push_back(on); }

class NetplayPages : public LauncherFrames {
 protected:
  // Puts every test at the same start: page state reset, the probe replaced, the records emptied,
  // and a model with a name, port 7777 and an address still being detected. A test that needs more
  // slots adds them afterwards, since the model points at np_.table itself and sees later changes.
  void SetUp() override {
    // Times of these tests are exact multiples of the frame steps they set.
    ImGui::GetIO().DeltaTime = 0.5f;
    // The pages keep state of their own between frames, such as having read the settings file
    // already. Without this reset that state would carry over from one test to the next.
    np_pages_reset_for_tests();
    // The probe is a global, so the old one is kept here and put back in TearDown. Otherwise
    // fake_probe would stay in use for later tests.
    saved_probe_ = g_udp_port_probe;
    g_udp_port_probe = fake_probe;
    s_busy.clear();
    s_probed.clear();
    s_hook.clear();
    m_->netplay_enabled = 1;
    m_->netplay_callbacks = &np_.table;
    m_->host_netplay_hook = on_hook;
    m_->selected_lobby = -1;
    copy_str(m_->host_port, sizeof m_->host_port, "7777");
    copy_str(m_->host_address, sizeof m_->host_address, "Detecting...");
    copy_str(m_->settings.netplay_name, sizeof m_->settings.netplay_name, "Ann");
  }
  void TearDown() override { g_udp_port_probe = saved_probe_; }
  // The hook record is emptied after the view change, so a test sees only the notifications caused
  // by its own steps and not those of getting to the page.
  void open_page(LauncherView page) {
    launcher_model_set_view(m_.get(), page);
    s_hook.clear();
  }
  // The glyphs the last frame drew.
  DrawnText drawn() {
    DrawnText d;
    d.read();
    return d;
  }
  // Draws one frame first so that the position belongs to the current state, then uses three more
  // to hover, press and release. At 0.5 s a frame a click thus takes 2 s of page time. A label
  // that is not drawn gives a negative x, and the ASSERT then leaves this helper only, not the
  // calling test.
  void click(const std::string& label, int nth = 0) {
    frame();
    const ImVec2 at = drawn().at(label, nth);
    ASSERT_GE(at.x, 0) << label;
    MouseFrames([&] { frame(); }).click(at);
  }
  void set_status_text(const char* s) { copy_str(m_->lobby_status, sizeof m_->lobby_status, s); }
  std::string settings_file() { return file_bytes(folders_.work.at("saves/netplay/network settings")); }

  SidecarFolders folders_;
  Scripted np_;
  LauncherUdpPortProbeFn saved_probe_ = nullptr;
};

// --- Mode page, sign-in and name ---

TEST_F(NetplayPages, SavedSignInKeepsTheOnlineCardForFiveSecondsThenGoesToSignIn) {
  np_.with_signin();
  np_.signin_state = 1;
  open_page(LauncherView::netplay_mode);
  // First frame at t = 0.5: the wait starts. Nine more frames: 4.5 s.
  for (int i = 0; i < 10; ++i) frame();
  // A press at exactly 5 s (frames 0.25 s apart: hover, press, release) does nothing.
  ImGui::GetIO().DeltaTime = 0.25f;
  const ImVec2 card = drawn().at("Online Netplay");
  // The mouse is driven directly because click() would draw an extra frame first. From 4.5 s,
  // steps of 0.25 s put the hover at 4.75, the press at 5.0 and the release at 5.25. One more
  // frame would move the press past the limit and the card would take it.
  MouseFrames([&] { frame(); }).click(card);
  EXPECT_EQ(m_->view, 8) << "disabled for the first 5 s";
  // This frame is 5.5 s into the wait, so the text has changed over and the card can be used by
  // the click that follows.
  const std::string later = frame_text();
  EXPECT_NE(later.find("Still checking your saved sign-in \xE2\x80\x94 you can continue as a guest."),
            std::string::npos)
      << later;
  EXPECT_EQ(later.find("Checking your saved sign-in\xE2\x80\xA6"), std::string::npos) << later;
  click("Online Netplay");
  EXPECT_EQ(m_->view, 9) << "still signing in: the sign-in page, not the browser";
}

TEST_F(NetplayPages, CheckingTextsAtTheFiveSecondEdge) {
  np_.with_signin();
  np_.signin_state = 1;
  open_page(LauncherView::netplay_mode);
  // Frames 0.5 s apart: the first starts the wait, the eleventh is 5.0 s on.
  for (int i = 0; i <= 10; ++i) {
    // The old text must still be there at exactly 5.0 s, so the limit is passed only when more
    // than 5 s have gone by. With 0.5 s steps the next frame to show the change is at 5.5 s.
    const std::string text = frame_text();
    EXPECT_NE(text.find("Checking your saved sign-in\xE2\x80\xA6"), std::string::npos) << "frame " << i << text;
    EXPECT_EQ(text.find("Still checking"), std::string::npos) << "frame " << i;
  }
  EXPECT_NE(frame_text().find("Still checking"), std::string::npos) << "5.5 s on";
}

TEST_F(NetplayPages, SignedInGoesOnlineToTheBrowser) {
  np_.with_signin();
  // Set before with_server(), which installs the is_connecting slot only for a value of 0 or more.
  // Without the slot the browser would report that the server cannot be reached, as the next test
  // shows.
  np_.connecting = 1;
  np_.with_server();
  np_.signin_state = 2;
  open_page(LauncherView::netplay_mode);
  // Starts with the host not yet notified, so that going online has something to report. The
  // expected record is a single 1, which also rules out a second notification from the frames of
  // the click.
  m_->host_notified = 0;
  click("Online Netplay");
  EXPECT_EQ(m_->view, 3);
  EXPECT_EQ(m_->net_mode, 2);
  EXPECT_EQ(s_hook, std::vector<int>{1}) << "going online tells the host";
  // The browser's first frame asked the server: the status reads as connecting.
  EXPECT_STREQ(m_->lobby_status, "Connecting to lobby server\xE2\x80\xA6");
}

TEST_F(NetplayPages, OnlineWithoutConnectingSlotCannotReachTheServer) {
  np_.with_server();
  open_page(LauncherView::netplay_mode);
  click("Online Netplay");  // no sign-in slots: straight online
  ASSERT_EQ(m_->view, 3);
  EXPECT_NE(frame_text().find("Could not reach lobby server."), std::string::npos);
  // The connecting status is written by hand because this table has no is_connecting slot to bring
  // it about. The frame must then clear it on seeing is_connected alone.
  np_.is_connected = 1;
  set_status_text("Connecting to lobby server\xE2\x80\xA6");
  frame();
  EXPECT_STREQ(m_->lobby_status, "") << "connected: the connecting status goes";
}

TEST_F(NetplayPages, CancellingTheNameModalWithoutANameLeavesNetplay) {
  open_page(LauncherView::netplay_mode);
  m_->host_notified = 1;
  struct Case {
    const char* name;
    int view;
    std::vector<int> hook;
  } cases[] = {{"Ann", 8, {}}, {"", 0, {0}}};
  // The order of the cases matters: cancelling with a stored name stays on the mode page, view 8,
  // while cancelling without one moves to view 0. The empty name therefore has to come last.
  for (const Case& c : cases) {
    copy_str(m_->settings.netplay_name, sizeof m_->settings.netplay_name, c.name);
    np_open_name_modal(m_.get());
    s_hook.clear();
    press("Player Name", "Cancel");
    EXPECT_EQ(m_->view, c.view) << "name '" << c.name << "'";
    EXPECT_EQ(s_hook, c.hook) << "name '" << c.name << "'";
    EXPECT_EQ(m_->name_modal_open, 0);
    EXPECT_FALSE(popup_open("Player Name"));
  }
}

TEST_F(NetplayPages, GuestRenameCarriesTheDefaultLobbyName) {
  open_page(LauncherView::netplay_mode);
  struct Case {
    const char* lobby;
    const char* after;
  } cases[] = {{"Ann's Lobby", "Bea's Lobby"}, {"", "Bea's Lobby"}, {"Fast Laps", "Fast Laps"}};
  // Only a lobby name that is empty or still the default built from the old name follows the
  // rename. "Ann's Lobby" becomes "Bea's Lobby", while "Fast Laps" was chosen by the player and
  // stays.
  for (const Case& c : cases) {
    copy_str(m_->settings.netplay_name, sizeof m_->settings.netplay_name, "Ann");
    copy_str(m_->host_lobby_name, sizeof m_->host_lobby_name, c.lobby);
    np_open_name_modal(m_.get());
    // Typed in after the modal is opened, because opening fills the edit field with the current
    // name and would overwrite this text.
    copy_str(m_->name_edit, sizeof m_->name_edit, "Bea");
    press("Player Name", "Save");
    EXPECT_STREQ(m_->settings.netplay_name, "Bea");
    EXPECT_STREQ(m_->host_lobby_name, c.after) << c.lobby;
  }
}

TEST_F(NetplayPages, IdentityPanelShowsTheNickname) {
  static const char* const kPanels[] = {"game", "identity", nullptr};
  m_->nickname_supported = 0;
  // Composition drops the identity panel when the game does not support nicknames, so the lookup
  // gives null even though the panel is named in the list.
  EXPECT_EQ(find_composed(kPanels, "identity", m_.get()), nullptr);
  m_->nickname_supported = 1;
  m_->nickname_note = "Shown to other players.";
  const PanelEntry* e = find_composed(kPanels, "identity", m_.get());
  ASSERT_NE(e, nullptr);
  // The panel is drawn alone through its entry, not inside the launcher frame, so the text holds
  // nothing but what this panel draws.
  std::string text = ui_.frame_text([&] { e->draw(m_.get(), &ui_.theme); });
  EXPECT_NE(text.find("{ console default }"), std::string::npos) << "an empty nickname shows the hint: " << text;
  EXPECT_NE(text.find("Shown to other players."), std::string::npos) << text;
  copy_str(m_->settings.nickname, sizeof m_->settings.nickname, "Zed");
  m_->nickname_note = nullptr;
  text = ui_.frame_text([&] { e->draw(m_.get(), &ui_.theme); });
  EXPECT_NE(text.find("{ Zed }"), std::string::npos) << text;
  EXPECT_EQ(text.find("Shown to other players."), std::string::npos) << text;
}

TEST_F(NetplayPages, SignInRetryAfterTenSecondsOfWaiting) {
  np_.with_signin();
  np_.signin_state = 1;
  open_page(LauncherView::netplay_signin);
  // Frames 0.5 s apart: the first starts the wait; 10 s on is the 21st.
  for (int i = 0; i <= 20; ++i)
    EXPECT_EQ(frame_text().find("Retry Discord Sign In"), std::string::npos) << "frame " << i;
  // The 22nd frame, 10.5 s after the first. At exactly 10 s the button is still absent, so here
  // too the limit has to be exceeded and not just reached.
  EXPECT_NE(frame_text().find("Retry Discord Sign In"), std::string::npos) << "10.5 s on";
  np_.calls.clear();
  click("Retry Discord Sign In");
  // The whole list is compared, so the click has to start the sign-in exactly once, and the frames
  // drawn around it must not start another while the state still says waiting.
  EXPECT_EQ(np_.calls, std::vector<std::string>{"start_signin"});
  EXPECT_EQ(frame_text().find("Retry Discord Sign In"), std::string::npos) << "the wait starts again";
  // Signed in: on to the browser.
  np_.signin_state = 2;
  // One frame without a click is enough: the sign-in page moves on by itself once the polled state
  // is 2.
  frame();
  EXPECT_EQ(m_->view, 3);
}

TEST_F(NetplayPages, HeaderNameButton) {
  open_page(LauncherView::netplay_mode);
  m_->settings.netplay_name[0] = 0;
  frame();
  frame();
  EXPECT_TRUE(drawn().has("Set player name"));
  // A signed-in account's name wins over the stored one; a click edits it.
  np_.with_signin();
  np_.signin_state = 2;
  np_.signed_in_name = "Zed";
  frame();
  EXPECT_FALSE(drawn().has("Set player name"));
  click("Zed");
  EXPECT_EQ(m_->name_modal_open, 1);
  // The modal starts from the name shown on the button, here the account's, although the stored
  // name is empty.
  EXPECT_STREQ(m_->name_edit, "Zed");
}

TEST_F(NetplayPages, FooterActions) {
  np_.with_server();
  np_.with_automatch();
  np_.table.automatch_available = [](void*) { return 1; };
  // Static because the slot is a lambda without captures, which can read a static variable but not
  // a local one. The loop changes it between cases.
  static int s_queues = 1;
  np_.table.automatch_queue_count = [](void*) { return s_queues; };
  np_.table.join_automatch = [](void* u, const char* id) {
    Scripted::S(u)->log(std::string("join_automatch [") + id + "]");
    return 0;
  };
  np_.table.leave_automatch = [](void* u) { Scripted::S(u)->log("leave_automatch"); };
  m_->net_mode = 2;
  open_page(LauncherView::netplay);
  frame();
  struct Case {
    int state, queues;
    const char* call;  // null: nothing called
    bool picker;
  } cases[] = {{0, 1, "join_automatch []", false}, {0, 3, nullptr, true}, {1, 1, "leave_automatch", false},
               {2, 1, nullptr, false}};
  // When idle, one queue is joined at once with an empty id, while three queues open the picker
  // and call nothing. State 1 turns the button into "Leave Queue". In state 2 an offer is pending
  // and pressing the button must neither join nor leave.
  for (const Case& c : cases) {
    np_.automatch_state = c.state;
    s_queues = c.queues;
    m_->automatch_open = 0;
    frame();
    np_.calls.clear();
    const std::string label = c.state == 1 ? "Leave Queue" : "Automatch";
    click(label);
    std::vector<std::string> automatch;
    // Keeps the automatch calls and drops the rest, such as lobby list requests. Calls that begin
    // with "answer" are left out too, because they belong to the match offer shown in state 2 and
    // not to the footer button. Searching backwards from position 0 is a test for a prefix.
    for (const std::string& call : np_.calls)
      if (call.find("automatch") != std::string::npos && call.rfind("answer", 0) != 0) automatch.push_back(call);
    EXPECT_EQ(automatch, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.state;
    EXPECT_EQ(m_->automatch_open, c.picker ? 1 : 0) << c.state;
    if (c.picker) {
      // The picker has to be closed before the next case, or it would cover the footer button that
      // case clicks.
      press("Automatch", "Cancel");
      EXPECT_FALSE(popup_open("Automatch"));
    }
  }
  np_.automatch_state = 0;
  m_->automatch_open = 0;
  // Host Lobby in LAN mode: the LAN prompt with the default lobby name.
  m_->net_mode = 1;
  m_->host_lobby_name[0] = 0;
  // An old password is left in the field to show that opening the prompt empties it, so that it
  // cannot end up on a new lobby unnoticed.
  copy_str(m_->host_password, sizeof m_->host_password, "old");
  frame();
  click("Host Lobby");
  EXPECT_EQ(m_->host_modal_open, 1);
  EXPECT_EQ(m_->host_lan, 1);
  EXPECT_STREQ(m_->host_lobby_name, "Ann's Lobby");
  EXPECT_STREQ(m_->host_password, "");
}

TEST_F(NetplayPages, DisplaySizeCombo) {
  // The middle label is null on purpose: index 1 is in range but has no text, and the combo then
  // shows ImGui's "*Unknown item*". Indexes 3 and -1 lie outside the three entries and give no
  // preview at all.
  static const char* const kViews[] = {"Small", nullptr, "Large"};
  m_->netplay_view_labels = kViews;
  m_->netplay_view_count = 3;
  struct Case {
    int index;
    const char* preview;  // null: no preview
  } cases[] = {{2, "Large"}, {1, "*Unknown item*"}, {3, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    m_->settings.netplay_view_index = c.index;
    const std::string text = ui_.frame_text([&] { draw_netplay_view(m_.get()); });
    // Each of the three texts must appear exactly when it is the expected preview, so a wrong
    // label fails as well as a missing one. The null check comes before strcmp, which must not be
    // given a null pointer.
    for (const char* label : {"Large", "*Unknown item*", "Small"})
      EXPECT_EQ(text.find(label) != std::string::npos, c.preview && std::strcmp(label, c.preview) == 0)
          << c.index << " " << label << ": " << text;
  }
  // Shown on the mode page only with more than one size.
  open_page(LauncherView::netplay_mode);
  m_->settings.netplay_view_index = 0;
  EXPECT_NE(frame_text().find("Your display"), std::string::npos);
  m_->netplay_view_count = 1;
  EXPECT_EQ(frame_text().find("Your display"), std::string::npos);
}

// --- Server browser ---

TEST_F(NetplayPages, FirstVisitReadsTheSettingsFileOnce) {
  struct Case {
    const char* file;  // null: no file
    std::vector<std::string> calls;
  } cases[] = {
      {nullptr, {"browser_start_a 1", "browser_start_b 1"}},
      {"lobby_url=lobby.example\n", {"set_lobby_url lobby.example", "browser_start_a 1", "browser_start_b 1"}},
      {"lobby_url=\n", {"browser_start_a 1", "browser_start_b 1"}},
  };
  np_.with_server();
  for (const Case& c : cases) {
    // Makes the next visit count as the first again. Together with removing the saves folder
    // below, this keeps one case's file and one case's "already read" state out of the next.
    np_pages_reset_for_tests();
    std::filesystem::remove_all(folders_.work.at("saves"));
    if (c.file) {
      std::filesystem::create_directories(folders_.work.at("saves/netplay"));
      folders_.work.put("saves/netplay/network settings", c.file);
    }
    m_->net_mode = 1;
    m_->lobby_url[0] = 0;
    open_page(LauncherView::netplay);
    // Emptied after the page is set and before any frame. Two frames follow, and the second must
    // add nothing, so a list with each call once shows that the file is read and the browsers
    // started only on the first.
    np_.calls.clear();
    frame();
    frame();
    // Only the start calls and the address call are compared, in order: an address from the file
    // must reach the layer before the browsers start. An empty value in the file gives the same
    // calls as having no file.
    std::vector<std::string> starts;
    for (const std::string& call : np_.calls)
      if (call.rfind("browser_", 0) == 0 || call.rfind("set_lobby_url", 0) == 0) starts.push_back(call);
    EXPECT_EQ(starts, c.calls) << (c.file ? c.file : "(no file)");
  }
}

TEST_F(NetplayPages, SettingsFileKeys) {
  std::filesystem::create_directories(folders_.work.at("saves/netplay"));
  folders_.work.put("saves/netplay/network settings",
                    "lobby_url=\npreferred_ip=10.0.0.9\r\nlobby_url =wrong\npreferred_port=8000\nnoise\n");
  copy_str(m_->lobby_url, sizeof m_->lobby_url, "kept");
  ASSERT_TRUE(np_load_network_settings(m_.get()));
  EXPECT_STREQ(m_->lobby_url, "kept") << "an empty value and a spaced key change nothing";
  // The value comes without the carriage return that ends its line in the file. It is put both in
  // the address in use and in the preferred one.
  EXPECT_STREQ(m_->host_address, "10.0.0.9");
  EXPECT_STREQ(m_->preferred_address, "10.0.0.9");
  EXPECT_STREQ(m_->host_port, "8000");
  np_save_network_settings(m_.get());
  // Saving writes the file anew from the model: three keys in a fixed order with plain line feeds.
  // The unknown line and the misspelt key are gone, and the kept address is now stored.
  EXPECT_EQ(settings_file(), "lobby_url=kept\npreferred_ip=10.0.0.9\npreferred_port=8000\n");
}

TEST_F(NetplayPages, AnAddressPlaceholderIsNeverStored) {
  std::filesystem::create_directories(folders_.work.at("saves/netplay"));
  struct Case {
    const char* preferred;
    const char* host;
    const char* stored;
  } cases[] = {
      {"", "10.0.0.5", "10.0.0.5"},          {"10.0.0.9", "Unavailable", "10.0.0.9"},
      {"Unavailable", "10.0.0.5", "10.0.0.5"}, {"", "Unavailable", ""},
      {"", "Detecting...", ""},              {"Detecting...", "Unavailable", ""},
  };
  // What is stored is the field that holds a real address. "Unavailable" and "Detecting..." count
  // as no address in either field, so with "Detecting..." and "Unavailable" the value is empty,
  // but the key is still written.
  for (const Case& c : cases) {
    copy_str(m_->preferred_address, sizeof m_->preferred_address, c.preferred);
    copy_str(m_->host_address, sizeof m_->host_address, c.host);
    np_save_network_settings(m_.get());
    EXPECT_EQ(settings_file(), std::string("lobby_url=\npreferred_ip=") + c.stored + "\npreferred_port=7777\n")
        << c.preferred << " / " << c.host;
  }
  // A placeholder in the file (an older build stored one) is not an address.
  for (const char* stored : {"Unavailable", "Detecting..."}) {
    folders_.work.put("saves/netplay/network settings", std::string("preferred_ip=") + stored + "\n");
    // Set again for each placeholder so that a load which wrongly took the file's text would show
    // up as a changed host address.
    copy_str(m_->host_address, sizeof m_->host_address, "10.0.0.5");
    m_->preferred_address[0] = 0;
    ASSERT_TRUE(np_load_network_settings(m_.get()));
    EXPECT_STREQ(m_->host_address, "10.0.0.5") << stored;
    EXPECT_STREQ(m_->preferred_address, "") << stored;
  }
  // The page with no address to be found, then the prompt's Save.
  np_.with_server();
  std::filesystem::remove_all(folders_.work.at("saves"));
  m_->net_mode = 2;
  open_page(LauncherView::netplay);
  frame();
  // Checks the starting point: the page itself has put the placeholder in the field. Only then
  // does the Save below show that the placeholder is kept out of the file.
  ASSERT_STREQ(m_->host_address, "Unavailable");
  m_->network_settings_open = 1;
  copy_str(m_->lobby_url, sizeof m_->lobby_url, "new.example");
  press("Network Settings", "Save");
  EXPECT_EQ(settings_file(), "lobby_url=new.example\npreferred_ip=\npreferred_port=7777\n");
}

TEST_F(NetplayPages, NetworkSettingsPrompt) {
  np_.with_server();
  np_.table.get_lobby_url = [](void*) { return "layer.example"; };
  m_->net_mode = 2;
  open_page(LauncherView::netplay);
  frame();
  // Cancel puts back the layer's address.
  m_->network_settings_open = 1;
  copy_str(m_->lobby_url, sizeof m_->lobby_url, "typed.example");
  press("Network Settings", "Cancel");
  EXPECT_STREQ(m_->lobby_url, "layer.example");
  EXPECT_FALSE(popup_open("Network Settings"));
  // Save hands the address over, writes the file and connects.
  m_->network_settings_open = 1;
  copy_str(m_->lobby_url, sizeof m_->lobby_url, "new.example");
  copy_str(m_->preferred_address, sizeof m_->preferred_address, "10.0.0.5");
  np_.calls.clear();
  press("Network Settings", "Save");
  // The list was emptied just before the press, so being first means that the new address is
  // handed over before connect_server. In the other order the connection would be made with the
  // old address.
  EXPECT_EQ(np_.calls.front(), "set_lobby_url new.example");
  EXPECT_EQ(settings_file(), "lobby_url=new.example\npreferred_ip=10.0.0.5\npreferred_port=7777\n");
  EXPECT_NE(std::find(np_.calls.begin(), np_.calls.end(), "connect_server"), np_.calls.end());
  EXPECT_FALSE(popup_open("Network Settings"));
}

TEST_F(NetplayPages, JoiningARow) {
  np_.with_server();
  np_.lobbies = {Scripted::lobby("srv-1", "Open"), Scripted::lobby("lan:10.0.0.2:7777", "Home", 0, 0),
                 Scripted::lobby("srv-3", "Locked", 1)};
  struct Case {
    int row, answer;
    std::set<int> busy;
    const char* status;
  } cases[] = {
      {-1, 0, {}, "Select a lobby from the server list."},
      {7, 0, {}, "Selected lobby is no longer available."},
      {0, -3, {}, "No LAN/Direct IP lobby at that address. If the host is online, join from the server list."},
      {0, -1, {}, "Could not join lobby."},
      {0, -2, {}, "Could not join lobby."},
      {0, 0, {}, ""},
      {0, 0, {7778, 7779}, ""},
  };
  // np_join_selected() is called directly and no frame is drawn, so the page cannot change the
  // status in between. The last case leaves row 0 selected, and the checks below rely on that.
  for (const Case& c : cases) {
    m_->selected_lobby = c.row;
    np_.join_answer = c.answer;
    s_busy = c.busy;
    np_.calls.clear();
    m_->lobby_status[0] = 0;
    np_join_selected(m_.get());
    EXPECT_STREQ(m_->lobby_status, c.status) << c.row << " " << c.answer;
  }
  // Ports 7778 and 7779 are busy in the last case, so the search stops at 7780. The bind address
  // covers all interfaces.
  EXPECT_EQ(np_.calls.back(), "join_lobby srv-1 [] 0.0.0.0:7780") << "the first free guest port";
  // All 32 ports busy: nothing is joined.
  s_busy.clear();
  // The guest range runs from 7778 to 7809, which is 32 ports. With all of them busy the join
  // stops before the layer is called, which the empty call list confirms.
  for (int p = 7778; p <= 7809; ++p) s_busy.insert(p);
  s_probed.clear();
  np_.calls.clear();
  np_join_selected(m_.get());
  EXPECT_STREQ(m_->lobby_status, "No free UDP port near 7778. Try again.");
  EXPECT_TRUE(np_.calls.empty());
  // Checked before the direct call below, since that call probes the range again and would add to
  // the count.
  EXPECT_EQ(s_probed.size(), 32u);
  char out[64] = "untouched";
  EXPECT_EQ(launcher_udp_prepare_guest_bind(out), -1);
  EXPECT_STREQ(out, "untouched");
  // A LAN row: its address and the room size rule.
  s_busy.clear();
  m_->selected_lobby = 1;
  np_join_selected(m_.get());
  EXPECT_EQ(m_->lobby_is_lan, 1);
  EXPECT_STREQ(m_->lan_room_address, "10.0.0.2:7777");
  EXPECT_EQ(m_->lobby_room_size, 2);
}

TEST_F(NetplayPages, ALockedRowOpensThePasswordPrompt) {
  np_.with_server();
  np_.lobbies = {Scripted::lobby("srv-3", "Locked", 1)};
  m_->net_mode = 2;
  open_page(LauncherView::netplay);
  frame();
  // The row's button is the lowest "Join" (the column header is above it).
  frame();
  DrawnText d = drawn();
  ImVec2 at(-1, -1);
  // Walks through every "Join" on the page until there are no more and keeps the one with the
  // largest y. Starting from -1, a page without any match fails the ASSERT below instead of
  // clicking somewhere by chance.
  for (int n = 0; !d.find("Join", n).empty(); ++n)
    if (d.at("Join", n).y > at.y) at = d.at("Join", n);
  ASSERT_GE(at.x, 0);
  MouseFrames([&] { frame(); }).click(at);
  EXPECT_EQ(m_->join_password_open, 1);
  EXPECT_EQ(m_->selected_lobby, 0);
  frame();
  EXPECT_TRUE(popup_open("Join Lobby"));
  // Pressing the button of a locked row must not try to join yet, so no join call may have been
  // logged since the page was opened.
  for (const std::string& call : np_.calls) EXPECT_NE(call.rfind("join_lobby", 0), 0u) << call;
  // The prompt joins with the password; a wrong one keeps it open.
  copy_str(m_->join_password, sizeof m_->join_password, "pw");
  // The same answer -2 reads "Incorrect password." here, while a join without a password reports
  // it as "Could not join lobby." in the test above.
  np_.join_answer = -2;
  press("Join Lobby", "Join");
  EXPECT_STREQ(m_->lobby_status, "Incorrect password.");
  EXPECT_TRUE(popup_open("Join Lobby"));
  EXPECT_EQ(np_.calls.back(), "join_lobby srv-3 [pw] 0.0.0.0:7778");
}

TEST_F(NetplayPages, JoinDirect) {
  np_.with_server();
  m_->net_mode = 1;
  open_page(LauncherView::netplay);
  copy_str(m_->direct_host, sizeof m_->direct_host, "10.0.0.7");
  copy_str(m_->direct_port, sizeof m_->direct_port, "7777");
  struct Case {
    int answer;
    const char* status;
  } cases[] = {
      {-2, "Incorrect password."},
      {-3, "No response from that IP:port. Check the host is in the LAN waiting room, UDP is forwarded, and the "
           "firewall allows the game port."},
      {-1, "Could not join (lobby full, already started, or game/version mismatch)."},
      {0, ""},
  };
  // Each case opens the prompt again. Success comes last because only it closes the prompt, and
  // the room fields checked after the loop are those of the joined lobby.
  for (const Case& c : cases) {
    m_->join_direct_open = 1;
    np_.join_answer = c.answer;
    np_.calls.clear();
    press("Join Direct", "Join Direct");
    // The id is built from the two typed fields as "lan:", host, colon and port, the same form
    // that LAN rows use. Nothing is busy, so the bind port is the first of the guest range.
    EXPECT_EQ(np_.calls.back(), "join_lobby lan:10.0.0.7:7777 [] 0.0.0.0:7778");
    EXPECT_STREQ(m_->lobby_status, c.status);
    EXPECT_EQ(popup_open("Join Direct"), c.answer != 0) << c.answer;
  }
  EXPECT_EQ(m_->lobby_is_lan, 1);
  EXPECT_STREQ(m_->lan_room_address, "10.0.0.7:7777");
  EXPECT_EQ(m_->lobby_room_size, 2);
}

TEST_F(NetplayPages, AdvertisedAddresses) {
  struct Candidates {
    std::vector<std::pair<std::string, std::string>> rows;
  };
  // Static so that the slot below, a lambda without captures, can read it. The slot is asked for
  // index 0, 1, 2 and so on, and its 0 ends the list.
  static Candidates s;
  np_.table.detect_host_address = [](void*, int i, NetplayAddressCandidate* out) {
    if (i >= int(s.rows.size())) return 0;
    std::snprintf(out->address, sizeof out->address, "%s", s.rows[size_t(i)].first.c_str());
    std::snprintf(out->label, sizeof out->label, "%s", s.rows[size_t(i)].second.c_str());
    return 1;
  };
  s.rows = {{"10.0.0.5", "eth0"}, {"10.0.0.5", "dup"}, {"", "empty"}, {"192.168.1.4", "wlan0"}};
  copy_str(m_->preferred_address, sizeof m_->preferred_address, "192.168.1.4");
  np_refresh_host_ip(m_.get());
  // Four rows are offered, but the second repeats the first address and the third is empty, so two
  // candidates remain. The preferred address is the later of the two and still wins over the
  // first.
  EXPECT_EQ(m_->address_candidate_count, 2);
  EXPECT_STREQ(m_->host_address, "192.168.1.4") << "the preferred address is kept";
  s.rows.clear();
  np_refresh_host_ip(m_.get());
  EXPECT_STREQ(m_->host_address, "Unavailable");
  // Finding no address changes only the one in use. The preferred address is kept, so it can be
  // chosen again when it comes back.
  EXPECT_STREQ(m_->preferred_address, "192.168.1.4");
}

// --- Host Lobby ---

class HostLobby : public NetplayPages {
 protected:
  // The order matters: the base sets up the model, then the slots are added, and then the page is
  // opened. The address is written only after the first frame, whose search finds none and would
  // replace it with a placeholder.
  void SetUp() override {
    NetplayPages::SetUp();
    np_.with_server();
    np_.with_hosting();
    m_->net_mode = 2;
    open_page(LauncherView::netplay);
    frame();  // the first visit looks for addresses (none here)
    copy_str(m_->host_address, sizeof m_->host_address, "10.0.0.5");
    m_->host_modal_open = 1;
  }
  // Searches from the newest call back, because the frames drawn by press() can log other calls
  // after the one wanted. An empty string means that hosting was never asked for.
  std::string host_call() {
    for (auto it = np_.calls.rbegin(); it != np_.calls.rend(); ++it)
      if (it->rfind("host_lobby", 0) == 0) return *it;
    return "";
  }
};

TEST_F(HostLobby, CreateLobbyNeedsAPortAndAnAddress) {
  struct Case {
    const char* port;
    const char* address;
    bool creates;
  } cases[] = {
      {"", "10.0.0.5", false},     {"0", "10.0.0.5", false},      {"65536", "10.0.0.5", false},
      {"7777", "Detecting...", false}, {"7777", "Unavailable", false}, {"7777", "10.0.0.5", true},
  };
  // The port must be within 1 to 65535 and the address must not be one of the placeholders. Each
  // case opens the prompt and empties the calls again, so a call found belongs to this case.
  for (const Case& c : cases) {
    copy_str(m_->host_port, sizeof m_->host_port, c.port);
    copy_str(m_->host_address, sizeof m_->host_address, c.address);
    m_->host_modal_open = 1;
    np_.calls.clear();
    press("Host Lobby", "Create Lobby");
    EXPECT_EQ(!host_call().empty(), c.creates) << "port '" << c.port << "' address " << c.address;
  }
}

TEST_F(HostLobby, AnEmptyNameCreatesNetplayLobbyWithoutANameCheck) {
  m_->host_lobby_name[0] = 0;
  press("Host Lobby", "Create Lobby");
  // The line reads as default name, address with port, empty password, LAN off and two players.
  // The default name is given to the layer, though the player's field was empty.
  EXPECT_EQ(host_call(), "host_lobby Netplay Lobby 10.0.0.5:7777 [] 0 2");
  for (const std::string& call : np_.calls) EXPECT_NE(call.rfind("validate_name", 0), 0u) << call;
  EXPECT_EQ(m_->host_modal_open, 0);
  EXPECT_FALSE(popup_open("Host Lobby"));
}

TEST_F(HostLobby, OnlineMovesToTheNextFreePort) {
  copy_str(m_->host_lobby_name, sizeof m_->host_lobby_name, "Ann's Lobby");
  // An online lobby may move to another port: with 7777 busy, 7778 is used for the call and also
  // written back to the port field, the room address and the settings file, so that they all
  // agree.
  s_busy = {7777};
  press("Host Lobby", "Create Lobby");
  EXPECT_EQ(host_call(), "host_lobby Ann's Lobby 10.0.0.5:7778 [] 0 2");
  EXPECT_STREQ(m_->host_port, "7778");
  EXPECT_STREQ(m_->lan_room_address, "10.0.0.5:7778");
  EXPECT_EQ(settings_file(), "lobby_url=\npreferred_ip=10.0.0.5\npreferred_port=7778\n");
  EXPECT_EQ(m_->lobby_is_lan, 1) << "not connected: the room counts as a LAN room";
}

TEST_F(HostLobby, PortFailures) {
  struct Case {
    bool lan;
    std::set<int> busy;
    int answer;
    const char* status;
  } cases[] = {
      {true, {}, -4, "Port 7777 is already in use. Choose a different port for this LAN lobby."},
      {true, {7777}, 0, "Port 7777 is already in use. Choose a different port for this LAN lobby."},
      {false, {}, -4, "No free UDP port near 7777. Try again."},
      {false, {}, 3, "Could not create lobby."},
  };
  // A LAN lobby keeps the port it was given, so a busy port is an error, while online hosting
  // looks further. In the second case the layer would answer 0, so the message can only come from
  // the probe. An answer of -4 from the layer counts as a busy port, and 3 gets the general text.
  for (const Case& c : cases) {
    m_->host_lan = c.lan;
    s_busy = c.busy;
    np_.host_answer = c.answer;
    copy_str(m_->host_port, sizeof m_->host_port, "7777");
    m_->host_modal_open = 1;
    press("Host Lobby", "Create Lobby");
    EXPECT_NE(frame_text().find(c.status), std::string::npos) << c.status;
    EXPECT_TRUE(popup_open("Host Lobby")) << "the prompt stays open";
  }
  // All 32 online ports busy.
  m_->host_lan = 0;
  s_busy.clear();
  // Online hosting tries 32 ports, here 7777 to 7808. When none is free the layer is not called at
  // all, as the empty host_call() below shows.
  for (int p = 7777; p < 7777 + 32; ++p) s_busy.insert(p);
  np_.calls.clear();
  press("Host Lobby", "Create Lobby");
  EXPECT_NE(frame_text().find("No free UDP port near 7777. Try again."), std::string::npos);
  EXPECT_EQ(host_call(), "");
}

// --- Automatch and report ---

TEST_F(NetplayPages, MatchFoundOpensOncePerOffer) {
  np_.with_automatch();
  std::snprintf(np_.offer.opponent, sizeof np_.offer.opponent, "Bea");
  np_.offer.seconds_left = 6;
  np_.automatch_state = 2;
  frame();
  frame();
  ASSERT_TRUE(popup_open("Match found"));
  // This flag records that the prompt was already opened for the present offer. It keeps the
  // prompt from being opened again on every frame while state 2 lasts.
  EXPECT_EQ(m_->match_found_shown, 1);
  DrawnText d = drawn();
  // The line is looked up without its spaces. At 6 s it still has the normal text colour, and at 5
  // s it changes to the warning colour, so the limit itself belongs to the warning.
  EXPECT_EQ(d.colour("Auto-declinesin6s"), DrawnText::u32(ui_.theme.text));
  np_.offer.seconds_left = 5;
  frame();
  d = drawn();
  EXPECT_EQ(d.colour("Auto-declinesin5s"), DrawnText::u32(ui_.theme.warning)) << "5 s and less in warning";
  press("Match found", "Accept");
  EXPECT_EQ(np_.calls.back(), "answer_automatch_offer 1");
  // Accepted: the waiting lines, no buttons, no countdown.
  np_.automatch_state = 3;
  std::string text = frame_text();
  EXPECT_NE(text.find("Waiting for Bea to accept..."), std::string::npos) << text;
  EXPECT_EQ(text.find("Accept"), std::string::npos) << text;
  EXPECT_EQ(text.find("Auto-declines"), std::string::npos) << text;
  // The offer ends: closed and re-armed; the next offer opens it again.
  np_.automatch_state = 0;
  frame();
  frame();
  EXPECT_FALSE(popup_open("Match found"));
  EXPECT_EQ(m_->match_found_shown, 0);
  np_.automatch_state = 2;
  frame();
  frame();
  EXPECT_TRUE(popup_open("Match found"));
}

TEST_F(NetplayPages, ReportMessage) {
  np_.with_reports();
  struct Case {
    const char* id;
    int reason;
    const char* sent;  // null: nothing sent
  } cases[] = {
      {"m7", 7, "report_message m7 1 harassment note"},
      {"m8", 4, "report_message m8 1 spam note"},
      {"", 2, nullptr},
  };
  // The reason is an index that is sent as a word, so 7 arrives as "harassment" and 4 as "spam". A
  // report without a message id is held back and its prompt stays open, which is why that case
  // comes last.
  for (const Case& c : cases) {
    copy_str(m_->report_message_id, sizeof m_->report_message_id, c.id);
    copy_str(m_->report_author, sizeof m_->report_author, "Bob");
    copy_str(m_->report_note, sizeof m_->report_note, "note");
    m_->report_reason = c.reason;
    m_->report_open = 1;
    m_->lobby_status[0] = 0;
    np_.calls.clear();
    press("Report Message", "Send Report");
    if (c.sent) {
      EXPECT_EQ(np_.calls, std::vector<std::string>{c.sent});
      EXPECT_STREQ(m_->lobby_status, "Report sent to the moderation queue.");
      EXPECT_EQ(m_->report_open, 0);
    } else {
      EXPECT_TRUE(np_.calls.empty()) << "a line without an id is not sent";
      EXPECT_EQ(m_->report_open, 1);
    }
  }
}

// --- Error codes ---

TEST_F(NetplayPages, ErrorCodesInOrder) {
  np_.with_errors();
  // The text for relay_unavailable when the table cannot say whether a public endpoint was found.
  // Here endpoint stays at -1, so the slot is not installed. The next test covers the other
  // answer.
  const char* const relay_no_endpoint =
      "Couldn't start through the host. A guest can't reach your port, or no public endpoint was found. Check port "
      "forwarding/UPnP and remove any spectators.";
  struct Case {
    const char* code;
    const char* status;
  } cases[] = {
      {"password_invalid", "That password can't be used. Use a shorter one without control characters."},
      {"need_players", "Need two players before starting."},
      {"missing_endpoints", "Peer connection info missing \xE2\x80\x94 have guests rejoin, then retry Play."},
      {"ice_not_connected",
       "Couldn't start: not every player has a connection to the host yet. Wait for each seat to show connected, "
       "remove anyone stuck, and press Play again. Spectators can't join a match carried by the host."},
      {"host_relay_unproven",
       "Couldn't start through the host: a guest hasn't proven it can reach you. Wait for every seat to show "
       "connected, then press Play again."},
      {"host_relay_spectators",
       "A match carried by the host can't include spectators. Remove them and press Play again."},
      {"relay_unavailable", relay_no_endpoint},
      {"host_slot_fixed", "Host stays in seat 1. Rearrange guests among the other seats."},
      {"not_host", "Only the host can start the match."},
      {"not_all_ready", "Lobby server is outdated (ready gate). Retry Play, or redeploy vantor-net-server main."},
      {"connect_timeout_ice",
       "Online connection timed out. Allow the game through your firewall, then rejoin and retry."},
      {"connect_timeout_lan",
       "LAN connection timed out. Check the address, firewall, and that both players are still in the lobby."},
      {"peer_disconnected", "The other player stopped responding. Rejoin to retry."},
      {"transport_unavailable", "Online transport could not start. This build must include ICE/NAT traversal."},
      {"netplay_start_failed", "Netplay could not start. Check the log and retry."},
      {"disc_mismatch", "Disc dump does not match the host (TOC / tracks). Mount the same supported .cue dump."},
      {"version_mismatch", "Game version does not match the lobby."},
      {"game_mismatch", "This lobby is for a different game."},
      {"peer_needs_mods",
       "Cannot start yet: a player is missing mods this lobby uses. Open Mods to see who, or turn the mod off."},
      {"peer_not_ready", "Cannot start yet: a player has not selected their copy of the game."},
      {"local_not_ready", "Cannot start yet: select your copy of the game first."},
      {"peer_needs_files",
       "Cannot start yet: a player has not selected the files this lobby's mods need (a ROM of another game)."},
      {"need_mods", "This lobby needs mods you do not have. Open Mods to see which, install them, then join again."},
      {"mod_offer_too_large", "Too many mods installed to announce to the lobby. Remove some and try again."},
      {"cooldown", "Matchmaking: Cooldown For Declining"},
      {"Need_players", "Lobby error: Need_players"},
      {"something_new", "Lobby error: something_new"},
  };
  for (const Case& c : cases) {
    np_.error_code = c.code;
    np_.calls.clear();
    copy_str(m_->lobby_status, sizeof m_->lobby_status, "before");
    np_ingest_last_error(m_.get(), &np_.table);
    // The status field keeps at most 159 bytes before its terminator, so the longer texts are
    // compared only up to there. Codes are matched by exact case: "Need_players" is not
    // "need_players" and falls through to the general "Lobby error:" line.
    EXPECT_EQ(std::string(m_->lobby_status), std::string(c.status).substr(0, 159)) << c.code;
    // Each code, known or not, is cleared once after it has been turned into a text. Otherwise the
    // same error would be taken in again on the next look.
    EXPECT_EQ(np_.calls, std::vector<std::string>{"clear_error"}) << c.code;
  }
}

TEST_F(NetplayPages, ErrorCodesThatDependOnTheTable) {
  // Set before with_errors(), or the slot would not be installed. With an endpoint found, the text
  // no longer blames port forwarding but the guest's missing connection.
  np_.endpoint = 1;
  np_.with_errors();
  np_.error_code = "relay_unavailable";
  np_ingest_last_error(m_.get(), &np_.table);
  EXPECT_STREQ(m_->lobby_status,
               "Couldn't start through the host. A guest has no connection to you yet. Wait for each seat to show "
               "connected and remove any spectators.");
  np_.error_code = "cooldown";
  // The layer's own matchmaking text takes the place of the code when there is one. In the test
  // above it is empty, and the code itself is worded as "Cooldown For Declining".
  np_.matchmaking = "Declined twice";
  np_ingest_last_error(m_.get(), &np_.table);
  EXPECT_STREQ(m_->lobby_status, "Matchmaking: Declined twice");
  // Names go back to their prompts and leave the status line alone.
  copy_str(m_->lobby_status, sizeof m_->lobby_status, "kept");
  np_.error_code = "name_rejected";
  np_ingest_last_error(m_.get(), &np_.table);
  // A rejected name is removed from the settings and the name modal opens with the reason. A
  // rejected lobby name opens the host prompt in the same way, with its own error field.
  EXPECT_STREQ(m_->settings.netplay_name, "");
  EXPECT_STREQ(m_->name_error, "That name can't be used. Please pick another one.");
  EXPECT_EQ(m_->name_modal_open, 1);
  EXPECT_EQ(m_->name_prompted, 1);
  np_.error_code = "lobby_name_rejected";
  np_ingest_last_error(m_.get(), &np_.table);
  EXPECT_STREQ(m_->host_name_error, "That lobby name can't be used. Please rename the lobby.");
  EXPECT_EQ(m_->host_modal_open, 1);
  EXPECT_STREQ(m_->lobby_status, "kept");
  // The endpoint is asked from the sixth row on only.
  for (const char* code : {"password_invalid", "missing_endpoints", "ice_not_connected", "cooldown", "odd"}) {
    np_.error_code = code;
    np_.calls.clear();
    np_ingest_last_error(m_.get(), &np_.table);
    // The question comes before clear_error, so it is the first call when it is asked at all. The
    // codes handled earlier return without asking, while "odd", which matches no row, still passes
    // the point where it is asked.
    const bool asked = !np_.calls.empty() && np_.calls.front() == "public_endpoint_found";
    EXPECT_EQ(asked, std::strcmp(code, "password_invalid") != 0 && std::strcmp(code, "missing_endpoints") != 0)
        << code;
  }
  // The loop above has written error texts to the status, so it is set again before checking that
  // an empty code leaves it alone.
  copy_str(m_->lobby_status, sizeof m_->lobby_status, "kept");
  // No code: nothing written, nothing cleared.
  np_.error_code = "";
  np_.calls.clear();
  np_ingest_last_error(m_.get(), &np_.table);
  EXPECT_TRUE(np_.calls.empty());
  EXPECT_STREQ(m_->lobby_status, "kept");
}

}  // namespace
