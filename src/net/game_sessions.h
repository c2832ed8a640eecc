// The game-session service in the runtime's own terms: sessions found on
// the network, the session this runtime hosts or has joined, its
// description, its members (runtimes) and players, and the game messages
// between them. The creating runtime hosts; the others link to it; when
// the host goes, the oldest remaining member takes over.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "net/net_packets.h"
#include "platform/platform_net.h"

namespace tobik {

struct SessionDescription {
  uint32_t maxPlayers = 0;
  uint32_t words[4] = {};
  bool operator==(const SessionDescription&) const = default;
};

struct SessionPlayer {
  uint32_t id = 0;     // member number << 16 | the member's own count
  uint32_t owner = 0;  // the member whose player it is
  uint32_t data = 0;   // the player data: the player's number
  std::string name;
};

struct SessionMember {
  uint32_t id = 0;
  NetAddress address;  // as the host sees it (zero for the host)
  NetLink link = 0;    // the host's link to it
};

struct FoundSession {
  NetGuid instance{};
  std::string name;
  NetAddress address;
  SessionDescription description;
  uint32_t heard_ms = 0;
};

struct GameMessage {
  uint32_t fromMember = 0;
  std::vector<uint8_t> data;
};

// Limits that keep a hostile or broken peer from making this runtime
// allocate without bound.
constexpr size_t kMaxMembers = 64;
constexpr size_t kMaxSessionPlayers = 1024;
constexpr size_t kMaxPlayersPerMember = 8;
constexpr size_t kMaxFoundSessions = 64;
constexpr size_t kMaxInboxMessages = 4096;
constexpr size_t kMaxInboxBytes = 8u << 20;
constexpr uint32_t kMaxMemberId = 0xFFFF;

struct SessionState {
  bool open = false;
  NetGuid app{};
  uint16_t port = 0;
  std::vector<NetAddress> remotes;  // hosts asked directly (--net-host)

  std::vector<FoundSession> found;

  bool joining = false, inSession = false, hosting = false;
  NetGuid instance{};
  std::string name;
  SessionDescription description;
  uint32_t self = 0, host = 0, nextMember = 1;
  NetLink hostLink = 0;
  bool joinSent = false, joinRefused = false;
  std::vector<SessionMember> members;  // in the order they joined
  std::vector<SessionPlayer> players;
  uint32_t nextPlayerCount = 1;

  // After a migration: members that have not come back by then are gone.
  bool awaitingMembers = false;
  uint32_t awaitUntil_ms = 0;
  std::vector<std::pair<NetLink, std::vector<uint8_t>>> earlyJoins;

  // Own players sent to the host and not yet in a state it sent.
  std::vector<std::pair<SessionPlayer, uint32_t>> pendingOwn;

  // What the elements learn from the service.
  bool playersChanged = false, descriptionChanged = false, becameHost = false;
  std::deque<GameMessage> inbox;
  size_t inboxBytes = 0;

  // Answers to queries: a bucket for all and the last answer per asker.
  double answerTokens = 20;
  uint32_t tokensAt_ms = 0;
  std::vector<std::pair<NetAddress, uint32_t>> lastAnswers;
};
extern SessionState Sessions;

bool OpenSessionService(uint16_t port);
void CloseSessionService();
// Every event waiting (bounded per call) and the time-outs.
void PollSessions();
// One event of the transport; every packet is checked before use.
void HandleNetEvent(const NetEvent& event);

// Broadcast (and direct) queries; answers arrive into `found`.
void QuerySessions();
// Sessions heard of lately.
std::vector<FoundSession> RecentSessions();
bool CreateSession(const std::string& name, const SessionDescription& description);
// Waits a bounded time for the host to take this runtime in.
bool JoinSession(const FoundSession& session);
void LeaveSession();
// The host's new description for every member.
void WriteDescription(const SessionDescription& description);
uint32_t NewPlayerId();
void PutOwnPlayer(const SessionPlayer& player);
void DropOwnPlayer(uint32_t id);
// To one player (its id) or to every player of the others (0).
void SendGameMessage(uint32_t toPlayer, const std::vector<uint8_t>& data);
bool NextGameMessage(GameMessage& message);
const SessionPlayer* FindSessionPlayer(uint32_t id);

}  // namespace tobik
