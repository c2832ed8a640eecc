// Replays bytes as what other runtimes send this one: a state to start
// from (hosting, member, joining, outside a game), then events of the
// transport, each a control byte (kind, link, whether a valid head goes in
// front), a length and the data. Shared by the fuzz target and the tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/game_sessions.h"
#include "net/network_games.h"

namespace tobik {

inline const NetGuid kReplayApp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
inline const NetGuid kReplayInstance = {9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6};

inline void StartReplay(uint8_t scenario) {
  ResetNetwork();
  SessionState& s = Sessions;
  s.app = kReplayApp;
  s.instance = kReplayInstance;
  s.name = "Race";
  Network.currentGame = "Race";
  s.members = {{1, {}, 0}, {2, {0x0100007F, 2000}, 2}, {3, {0x0100007F, 3000}, 3}};
  s.players = {{0x10001, 1, 0, "Host"}, {0x20001, 2, 1, "Two"}, {0x30001, 3, 2, "Three"}};
  s.nextMember = 4;
  s.host = 1;
  switch (scenario % 4) {
    case 0:
      s.inSession = s.hosting = true;
      s.self = 1;
      break;
    case 1:
      s.inSession = true;
      s.self = 2;
      s.hostLink = 1;
      break;
    case 2:
      s.joining = true;
      s.hostLink = 1;
      s.members.clear();
      s.players.clear();
      break;
    default:
      s.members.clear();
      s.players.clear();
      s.host = 0;
      Network.currentGame.clear();
      break;
  }
  if (s.self) {
    Network.ownExists = true;
    Network.ownId = s.self << 16 | 1;
    Network.ownNumber = int32_t(s.self - 1);
    Network.ownName = "Me";
  }
}

inline void ReplayNetInput(const uint8_t* data, size_t size) {
  if (size == 0) return;
  StartReplay(data[0]);
  size_t pos = 1;
  while (pos + 3 <= size) {
    uint8_t control = data[pos];
    size_t length = data[pos + 1] | size_t(data[pos + 2]) << 8;
    pos += 3;
    length = std::min(length, size - pos);
    NetEvent e;
    e.kind = NetEventKind(1 + control % 4);
    e.link = (control >> 2) & 3;
    e.from = {0x0100007F, uint16_t(1000 + e.link)};
    if (control & 0x10) {
      e.data.assign(kNetMagic, kNetMagic + sizeof kNetMagic);
      e.data.push_back(kNetProtocolVersion);
      e.data.insert(e.data.end(), kReplayApp.begin(), kReplayApp.end());
      if (control & 0x20) e.data.insert(e.data.end(), kReplayInstance.begin(), kReplayInstance.end());
    }
    e.data.insert(e.data.end(), data + pos, data + pos + length);
    pos += length;
    HandleNetEvent(e);
    // What the program would do next.
    PlayerNamesText();
    if (ReceiveMessage() >= 0) {
      double d;
      ReadMessageBytes(&d, sizeof d);
      ReadMessageText();
      ReadMessageBytes(&d, 1);
    }
  }
}

// Bounds that no input may break.
inline bool ReplayBoundsHold() {
  const SessionState& s = Sessions;
  return s.members.size() <= kMaxMembers + 1 && s.players.size() <= kMaxSessionPlayers &&
         s.inbox.size() <= kMaxInboxMessages && s.inboxBytes <= kMaxInboxBytes &&
         s.found.size() <= kMaxFoundSessions && Network.table.size() <= size_t(kMaxPlayerNumber) &&
         (Network.ownNumber < kMaxPlayerNumber);
}

}  // namespace tobik
