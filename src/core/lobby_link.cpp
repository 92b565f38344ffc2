/*
 * Links the table client to its lobby window through window messages. It restores or minimizes the
 * lobby with system commands, posts short numeric messages to it, and answers the lobby's connect,
 * leave and hand-query messages through LobbyMessageHook. Each call that targets the lobby first
 * checks FindLobby; a missing lobby is then either skipped or, for RestoreLobby and MinimizeLobby,
 * ends the program. Restoring the main window goes through Form_Resize, which minimizes the lobby
 * again. Table key handling adds the F1 hide, the Escape leave confirmation and the Alt+C chat
 * log.
 */
#include "core/lobby_link.h"

#include "chat/chat_log.h"
#include "core/client.h"
#include "table/table_clear.h"
#include "core/program_end.h"
#include "core/proxy_tunnel.h"

namespace tess {
namespace {

// Uses Send rather than Post and returns whether the send succeeded; the reply value in result is
// not used.
bool SendCommand(Client& c, uint32_t command) {
  c.trace.LobbyOut(kWmSysCommand, command);
  uint32_t result = 0;
  return c.window_channel->Send(c.lobby.LobbyTitle, WindowMessage{kWmSysCommand, command, 0}, &result);
}

void HideForm(Client& c, const char* name) {
  // A form that is not open is skipped.
  if (Form* f = c.desktop.FindForm(name)) f->visible = false;
}

}  // namespace

// The client's own window is never its lobby: an automatic-mode command
// line may name the client's caption (or leave both empty), and a client
// posting to itself would answer its own hand query without end.
bool FindLobby(Client& c) {
  return c.lobby.LobbyTitle != c.window_channel->Title() && c.window_channel->WindowExists(c.lobby.LobbyTitle);
}

void PostToLobby(Client& c, uint32_t n) {
  if (!FindLobby(c)) return;
  c.trace.LobbyOut(n, 0);
  // Posted, not sent, so this returns without waiting for the lobby; both message parameters are
  // 0.
  c.window_channel->Post(c.lobby.LobbyTitle, WindowMessage{n, 0, 0});
}

void RestoreLobby(Client& c) {
  // Because of the short-circuit, a lobby that cannot be found is never sent the command; either
  // failure ends the program.
  if (!FindLobby(c) || !SendCommand(c, kScRestore)) EndProgram(c, "lobby window not found");
}

void MinimizeLobby(Client& c) {
  if (!FindLobby(c) || !SendCommand(c, kScMinimize)) EndProgram(c, "lobby window not found");
}

void RestoreLobbyIfPresent(Client& c) {
  // Unlike RestoreLobby, a missing lobby or a failed send is ignored here.
  if (FindLobby(c)) SendCommand(c, kScRestore);
}

// Only the state changes; Form_Resize is not called, so the turn timer, focus and lobby are left
// as they are.
void MinimizeMainWindow(Client& c) { c.MainForm.window_state = WindowState::kMinimized; }

void RestoreMainWindow(Client& c) {
  c.MainForm.visible = true;
  c.MainForm.window_state = WindowState::kNormal;
  // Form_Resize does the rest of the restore: it raises the form, resets TurnSeconds after
  // HideTable, focuses chat and minimizes the lobby.
  Form_Resize(c);
}

// Every message is traced before it is dispatched; unknown messages are ignored and the result is
// always 0.
uint32_t LobbyMessageHook(Client& c, uint32_t msg, uint32_t wparam, uint32_t) {
  c.trace.LobbyIn(msg);
  switch (msg) {
    case kMsgConnect: OnConnect(c); break;
    case kMsgLeaveRequest: OnLeaveRequest(c); break;
    case kMsgHandQuery: OnHandQuery(c); break;
    case kMsgLeaveNow: OnLeaveNow(c); break;
    case kWmSysCommand:
      // What the window system does with these for any window.
      if (wparam == kScMinimize) MinimizeMainWindow(c);
      else if (wparam == kScRestore) RestoreMainWindow(c);
      break;
    default: break;
  }
  return 0;
}

void OnConnect(Client& c) {
  // Once TunnelReady is set, received bytes go to RecvRing rather than to a proxy handshake.
  c.proxy.TunnelReady = true;
  c.conn.LoginPending = true;
  // The login packet's type byte is set before StartConnection runs.
  c.conn.LoginPacket[kOffType] = kTypeLogin;
  StartConnection(c);
  c.buttons.ButtonLatched[2] = false;
  if (Element* start = c.MainForm.Find("AnNiu", 2)) ShowButtonPicture(c, *start, 4);
  c.MainForm.At("Time_Img").visible = false;
  c.MainForm.At("Number").visible = false;
}

void OnLeaveRequest(Client& c) {
  if (!FindLobby(c)) return;
  // Order matters: a pending login is answered first, then a running hand, and only an idle client
  // leaves, clears the table and tells the lobby it may go.
  if (c.conn.LoginPending) {
    PostToLobby(c, kMsgLoginPending);
    return;
  }
  if (c.game.HandInProgress) {
    PostToLobby(c, kMsgHandQuery);
    return;
  }
  LeaveIfConnected(c);
  ResetToIdle(c);
  ClearTable(c);
  PostToLobby(c, kMsgLeaveNow);
}

void OnHandQuery(Client& c) {
  if (!FindLobby(c)) return;
  // While a hand runs, the reply is kMsgHandQuery itself; once the hand is over, the reply is
  // kMsgLeaveNow.
  PostToLobby(c, c.game.HandInProgress ? kMsgHandQuery : kMsgLeaveNow);
}

// Unlike OnLeaveRequest, this does not check for the lobby, clear the table or reply.
void OnLeaveNow(Client& c) {
  LeaveIfConnected(c);
  ResetToIdle(c);
}

void HideTable(Client& c) {
  // Hidden tells Form_Resize to set TurnSeconds back when the table is shown again.
  c.tick.Hidden = true;
  for (const char* name : {"Information", "Talk", "VosSet", "frmExit", "Hero", "Score"}) HideForm(c, name);
  c.tick.TurnSeconds = 0;
  MinimizeMainWindow(c);
  // MinimizeLobby ends the program when the lobby is gone, so F1 with no lobby exits.
  MinimizeLobby(c);
}

void Form_Resize(Client& c) {
  // A resize into the minimized state changes nothing.
  if (c.MainForm.window_state == WindowState::kMinimized) return;
  c.desktop.Raise(c.MainForm);
  if (c.tick.Hidden) {
    // Coming back from HideTable, TurnSeconds restarts at 1 in automatic mode and at 8 otherwise.
    c.tick.TurnSeconds = c.tick.AutoMode ? 1 : 8;
    c.tick.Hidden = false;
  }
  if (Element* chat = c.MainForm.Find("Chat")) c.desktop.focus = chat;
  // Showing the table always minimizes the lobby, and ends the program if the lobby is gone.
  MinimizeLobby(c);
  c.tick.TimeoutStreak = 0;
}

void InstallTableKeys(Client& c) {
  const std::pair<const char*, KeySource> sources[] = {
      {"Chat", KeySource::kChat}, {"Pic1", KeySource::kPic1}, {"Pic2", KeySource::kPic2}};
  for (const auto& entry : sources) {
    const KeySource source = entry.second;  // a copy: clang cannot capture a structured binding
    // The handler keeps a reference to c, so the Client must outlive these elements; each handler
    // passes its own source.
    c.MainForm.At(entry.first).on_key_down = [&c, source](Element&, const KeyEvent& k) {
      TableKeyDown(c, k.key_code, source);
    };
  }
}

void TableKeyDown(Client& c, int key_code, KeySource source) {
  // F1 works from all three sources, but Chat stops here, so typing in chat never triggers Escape
  // or Alt+C.
  if (key_code == kKeyF1) HideTable(c);
  if (source == KeySource::kChat) return;
  if (key_code == kKeyEscape) ToggleLeaveConfirmation(c);
  // Alt and C are two flags, and any other key, Escape included, clears both. So Alt+C fires only
  // when those two keys come in a row, in either order.
  if (key_code == kKeyAlt) {
    c.lobby.AltDown = true;
  } else if (key_code == kKeyC) {
    c.lobby.CDown = true;
  } else {
    c.lobby.AltDown = c.lobby.CDown = false;
  }
  if (c.lobby.AltDown && c.lobby.CDown) {
    c.lobby.AltDown = c.lobby.CDown = false;
    OpenChatLog(c);
  }
  // Pic2 gives focus back to the chat box after every key except Escape.
  if (source == KeySource::kPic2 && key_code != kKeyEscape)
    if (Element* chat = c.MainForm.Find("Chat")) c.desktop.focus = chat;
}

}  // namespace tess
