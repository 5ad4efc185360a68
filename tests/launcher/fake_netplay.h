// A scripted netplay table for the netplay views' tests: every slot starts
// null (the table of a layer that offers nothing); a test switches on the
// groups it needs, scripts their answers, and reads the call log.
//
//   FakeNetplay np;
//   np.with_chat();
//   np.lobby_lines.push_back(np.line("Ann", "hello"));
//   model->netplay_callbacks = &np.table;
//   ... draw ...
//   EXPECT_EQ(np.calls, (std::vector<std::string>{"lobby_chat_send hi"}));
//
// Call lines: the slot's name, then its arguments separated by single spaces.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay_callbacks.h"

class FakeNetplay {
 public:
  FakeNetplay() { table.user_data = this; }
  FakeNetplay(const FakeNetplay&) = delete;
  FakeNetplay& operator=(const FakeNetplay&) = delete;

  // The three chat slots of both chats.
  void with_chat() {
    table.lobby_chat_send = [](void* u, const char* text) { return self(u)->send("lobby_chat_send", text); };
    table.lobby_chat_count = [](void* u) { return int(self(u)->lobby_lines.size()); };
    table.lobby_chat_line = [](void* u, int i, NetplayChatLine* out) { return self(u)->get(self(u)->lobby_lines, i, out); };
    table.server_chat_send = [](void* u, const char* text) { return self(u)->send("server_chat_send", text); };
    table.server_chat_count = [](void* u) { return int(self(u)->server_lines.size()); };
    table.server_chat_line = [](void* u, int i, NetplayChatLine* out) {
      return self(u)->get(self(u)->server_lines, i, out);
    };
  }
  // The connection flag and the blocked-list hand-over.
  void with_blocks() {
    table.is_connected = [](void* u) { return self(u)->connected ? 1 : 0; };
    table.set_blocked_accounts = [](void* u, const char* list) {
      self(u)->calls.push_back(std::string("set_blocked_accounts ") + list);
    };
  }
  void with_reports() {
    table.report_message = [](void* u, const char* const* ids, int count, const char* reason, const char* note) {
      self(u)->calls.push_back("report_message " + std::string(ids[0]) + " " + std::to_string(count) + " " +
                               reason + " " + note);
      return 0;
    };
  }

  static NetplayChatLine line(const char* name, const char* text, const char* account = "", uint32_t serial = 0) {
    NetplayChatLine l{};
    std::snprintf(l.name, sizeof l.name, "%s", name);
    std::snprintf(l.account_id, sizeof l.account_id, "%s", account);
    std::snprintf(l.message_id, sizeof l.message_id, "m%u", serial);
    std::snprintf(l.text, sizeof l.text, "%s", text);
    l.serial = serial;
    return l;
  }

  VantorLauncherCNetplayCallbacks table{};
  std::vector<NetplayChatLine> lobby_lines, server_lines;
  std::vector<int> unfilled;  // line indexes answered 0
  int send_answer = 0;
  bool connected = false;
  std::vector<std::string> calls;

 private:
  static FakeNetplay* self(void* u) { return static_cast<FakeNetplay*>(u); }
  int send(const char* slot, const char* text) {
    calls.push_back(std::string(slot) + " " + text);
    return send_answer;
  }
  int get(const std::vector<NetplayChatLine>& lines, int i, NetplayChatLine* out) {
    for (int u : unfilled)
      if (u == i) return 0;
    if (i < 0 || i >= int(lines.size())) return 0;
    *out = lines[size_t(i)];
    return 1;
  }
};
