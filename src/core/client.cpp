/*
 * Builds the client context and wires its timers and socket to the handlers. It also holds the
 * helpers every handler shares: socket intake through the proxy or into the receive ring, the two
 * status lines, OK boxes, stamping of outgoing messages and one decode step. The callbacks capture
 * this, so a Client must stay at one address, which its deleted copy operations keep.
 */
#include "core/client.h"

#include <exception>

#include "chat/chat_receive.h"
#include "core/program_end.h"
#include "platform/gbk.h"
#include "ui/main_form.h"

namespace tess {

// The initialisers rely on member order: desktop exists before MainForm takes a form from it, and
// trace and desktop before message_boxes receives them.
Client::Client(EventLoop& l, const ClientOptions& o)
    : loop(l),
      options(o),
      trace(l.clock(), o.trace_path, o.trace_secrets),
      MainForm(desktop.AddForm("MainForm")),
      message_boxes{l, desktop, trace, o.auto_message_box},
      Winsock1(l),
      TimerBong(l, "TimerBong"),
      TimerKeepAlive(l, "TimerKeepAlive"),
      TimerChat(l, "TimerChat") {
  desktop.screen_width = o.screen_width;
  desktop.screen_height = o.screen_height;
  DesignMainForm(MainForm);
  TimerBong.SetInterval(kTickMs);
  TimerKeepAlive.SetInterval(kKeepAliveMs);
  TimerChat.SetInterval(kChatPauseMs);
  TimerBong.OnTimer = [this] { TimerBong_Timer(*this); };
  TimerKeepAlive.OnTimer = [this] { TimerKeepAlive_Timer(*this); };
  TimerChat.OnTimer = [this] { TimerChat_Timer(*this); };
  Winsock1.OnDataArrival = [this](size_t) { ReceiveSocketBytes(*this, Winsock1.GetData()); };
  // The peer closed: the link watch notices the lost link by polling.
  Winsock1.OnClose = [this] { Winsock1.Close(); };
  window_channel = std::make_unique<LobbyChannel>(l, MainForm.caption);
  MainForm.on_restored = [this](Form&) { Form_Resize(*this); };
}

Client::~Client() = default;

void ReceiveSocketBytes(Client& c, std::vector<uint8_t> bytes) {
  if (!c.proxy.TunnelReady) {
    // What the proxy leaves over is game data; arrival arms the receive
    // task also when the proxy took every byte.
    bytes = ProxyDataArrival(c.proxy, ProxyLinkOf(c), bytes);
  }
  // An overflowing receive ring ends the program through FaultExit rather than dropping bytes.
  if (Winsock1_DataArrival(c.packets, c.tick, bytes) == ArrivalResult::kOverflow)
    FaultExit(c, "receive ring overflow");
}

void SetStatusLine(Client& c, int line, const std::string& text) {
  // Lines other than 0 and 1 are ignored.
  if (line < 0 || line > 1) return;
  c.MainForm.At("Sysmsg", line).caption = text;
  c.trace.Status(line, text);
}

void ClearStatusLines(Client& c) {
  // Unlike SetStatusLine, clearing is not traced.
  for (int i = 0; i < 2; ++i) c.MainForm.At("Sysmsg", i).caption.clear();
}

void MessageBoxOk(Client& c, const std::string& text, const std::string& title) {
  ShowMessageBox(c.message_boxes, text, title);
}

void QueueMessage(Client& c, MessageRecord m) {
  // Seat and both aux fields are always overwritten, so whatever the caller put there is lost.
  m.Seat = c.game.custom[0].Seat;
  m.AuxA = m.AuxB = 0;
  QueuePacket(c.packets, c.tick, c.trace, m);
}

bool DecodeReceived(Client& c) {
  DecodeResult r = DecodeNextPacket(c.packets, c.game, c.trace);
  // A failed decode shows the receive-error box and returns false; a chat line that throws while
  // shown is handled the same way.
  if (r.status == DecodeStatus::kFailed) {
    MessageBoxOk(c, std::string(kRecvErrorText));
    return false;
  }
  if (r.chat) {
    try {
      ShowChatLine(c, *r.chat);
    } catch (const std::exception&) {
      // A chat line that cannot be shown fails as an undecodable packet.
      MessageBoxOk(c, std::string(kRecvErrorText));
      return false;
    }
  }
  // Other statuses than kDecoded also return false, so the packet is not dispatched.
  return r.status == DecodeStatus::kDecoded;
}

ProxyLink ProxyLinkOf(Client& c) {
  // Every callback holds the client by reference, so a ProxyLink must not outlive it.
  return ProxyLink{
      c.loop,
      c.Winsock1,
      c.trace,
      [&c](int line, std::string_view text) {
        if (line == 0) c.MainForm.At("Sysmsg", 0).caption.clear();
        SetStatusLine(c, line, std::string(text));
      },
      [&c](std::string_view text) { MessageBoxOk(c, std::string(text)); },
      [&c](uint32_t msg) { PostToLobby(c, msg); },
      [&c] { c.conn.LoginPending = true; },
      [&c] { SwitchTaskOn(c, kTaskLinkWatch); },
      [&c] { SendPacketDirect(c.Winsock1, c.trace, c.conn.LoginPacket); },
      [&c] { c.TimerBong.SetEnabled(true); },
      [&c](std::string_view why) { FaultExit(c, std::string(why)); },
  };
}

}  // namespace tess
