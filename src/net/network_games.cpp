/*
 * Keeps the program's view of network games in Network and brings it in line with Sessions, the
 * state of the session layer below. Changes there arrive as flags that TakeEvents consumes, while
 * the lists of games and players are rebuilt on request once their countdowns, lowered by
 * NetworkTick, have run out. The usual order is to select a connection, list games, join or create
 * one, become a player, and then exchange messages. Leaving runs the other way, own player first
 * and then the session. The out buffer begins with two bytes kept for the sender's number.
 */
#include "net/network_games.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/languages.h"
#include "engine/compiler.h"
#include "engine/text_case.h"
#include "engine/value_tables.h"
#include "net/unique_names.h"

namespace tobik {

NetworkState Network;
NetworkOptions NetOptions;

namespace {

// A reference to the same object, so the fresh state ResetNetwork assigns to Network is seen
// through N as well.
NetworkState& N = Network;

constexpr int32_t kConnectionRetryTicks = 36;
constexpr int32_t kDescriptionTicks = 37;
constexpr int32_t kAddressTicks = 54;
// The one connection there is: the local network over UDP, reached across
// networks through named hosts.
constexpr const char* kConnections[] = {"Internet TCP/IP"};
constexpr const char* kConnectionSuffixes[] = {" for DirectPlay", " pro DirectPlay", " f\xFCr DirectPlay"};

// The same in every copy of the runtime; bytes 4 to 9 come from the title.
constexpr NetGuid kBaseApplicationId = {0x5D, 0x1A, 0x7B, 0x3E, 0, 0, 0, 0, 0, 0, 0x4C, 0x92, 0xA0, 0x61, 0x2F, 0xD8};

// Works byte by byte with the table of the current code page. The cast to uint8_t is needed
// because char may be signed, and a letter above 127 would then give a negative index.
std::string Upper(std::string s) {
  const uint8_t* table = UpperTable(Language.currentCodePage);
  for (char& c : s) c = char(table[uint8_t(c)]);
  return s;
}

// Does nothing while the list is filled or the countdown runs. The countdown holds even if the
// list was emptied meanwhile, so a refill can wait up to 36 ticks.
void EnsureConnections() {
  if (!N.connectionNames.empty() || N.connectionCountdown > 0) return;
  N.connectionCountdown = kConnectionRetryTicks;
  for (const char* c : kConnections) {
    std::string name = TrimmedName(c);
    for (const char* suffix : kConnectionSuffixes)
      if (name.size() > std::strlen(suffix) && name.ends_with(suffix)) name.resize(name.size() - std::strlen(suffix));
    N.connectionNames.push_back(UniqueName(TrimmedName(name), N.connectionNames));
  }
}

// Tries ever looser matches: the exact name, the name regardless of case, then a known word in it.
// For instance "my tcp link" equals no entry, but contains TCP and so finds "Internet TCP/IP" at
// index 0. The result is -1 when nothing fits.
int32_t FindConnection(const std::string& name) {
  const auto& list = N.connectionNames;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return int32_t(i);
  std::string upper = Upper(name);
  for (size_t i = 0; i < list.size(); ++i)
    if (Upper(list[i]) == upper) return int32_t(i);
  auto firstWith = [&](std::initializer_list<const char*> words) -> int32_t {
    for (size_t i = 0; i < list.size(); ++i) {
      std::string u = Upper(list[i]);
      for (const char* w : words)
        if (u.find(w) != std::string::npos) return int32_t(i);
    }
    return -1;
  };
  // The first word found decides, even if no list entry has it: a name with both IPX and TCP looks
  // for IPX alone.
  for (const char* word : {"IPX", "TCP", "MODEM"})
    if (upper.find(word) != std::string::npos) return firstWith({word});
  // The three spellings count as one word, so a name with one of them also finds an entry written
  // with another.
  for (const char* word : {"SERIAL", "S\xC9RIOV", "SERIOV"})
    if (upper.find(word) != std::string::npos) return firstWith({"SERIAL", "S\xC9RIOV", "SERIOV"});
  return -1;
}

// Call this before relying on the session's state. It clears the flags it has seen, so whatever
// must react to one has to do so here.
void TakeEvents() {
  SessionState& s = Sessions;
  // A countdown of 0 makes the next RefreshPlayers rebuild the table instead of waiting.
  if (s.playersChanged) N.playerCountdown = 0;
  if (s.descriptionChanged && s.inSession) N.description = s.description;
  s.playersChanged = s.descriptionChanged = s.becameHost = false;
  // A session that ended under us (no member left to go on with).
  if (!s.inSession && !N.currentGame.empty() && !s.joining) {
    N.currentGame.clear();
    // ownId may keep its old value here, since the code looks at ownExists before using it.
    N.ownExists = false;
    N.ownNumber = -1;
    N.ownName.clear();
    N.table.clear();
    N.playerNames.clear();
  }
}

// Gives the lowest gap, or else the next number at the end: with 0 and 2 taken it is 1. Returns -1
// when all 1024 numbers are in use.
int32_t FirstFreeNumber() {
  for (size_t i = 0; i < N.table.size(); ++i)
    if (!N.table[i].used) return int32_t(i);
  return N.table.size() < size_t(kMaxPlayerNumber) ? int32_t(N.table.size()) : -1;
}

// Rebuilds the table by player number from the session's players. If identifiers 5 and 9 both
// claim number 0, 5 keeps it and 9 moves to 1; should 9 be our own player, ownNumber becomes 1 and
// the change is passed to PutOwnPlayer. A player for whom no number is free is left out.
void RefreshPlayers(bool force) {
  TakeEvents();
  if (!force && N.playerCountdown > 0) return;
  std::vector<SessionPlayer> players = Sessions.inSession ? Sessions.players : std::vector<SessionPlayer>();
  // The session's list may be in any order; sorting by identifier lets members with the same
  // players settle clashes alike.
  std::sort(players.begin(), players.end(), [](auto& a, auto& b) { return a.id < b.id; });
  N.table.clear();
  bool ownListed = false;
  for (const SessionPlayer& p : players) {
    // The comparison is made unsigned, before the cast, so that a huge number cannot turn into a
    // negative index.
    int32_t number = p.data < uint32_t(kMaxPlayerNumber) ? int32_t(p.data) : -1;
    // Two players of one number: the greater identifier takes the first
    // free number (players come in the order of their identifiers).
    if (number < 0 || (size_t(number) < N.table.size() && N.table[number].used)) number = FirstFreeNumber();
    if (number < 0) continue;
    if (size_t(number) >= N.table.size()) N.table.resize(number + 1);
    N.table[number] = {true, p.id, TrimmedName(p.name)};
    if (N.ownExists && p.id == N.ownId) {
      ownListed = true;
      if (number != N.ownNumber || p.data != uint32_t(number)) {
        N.ownNumber = number;
        SessionPlayer own = p;
        own.data = uint32_t(number);
        PutOwnPlayer(own);
      }
    }
  }
  // The session no longer lists our player, so it is given up here too; otherwise messages would
  // go out under a number that is not ours.
  if (N.ownExists && !ownListed) {
    N.ownExists = false;
    N.ownNumber = -1;
    N.ownName.clear();
  }
  N.playerNames.clear();
  for (const PlayerSlot& slot : N.table)
    if (slot.used) N.playerNames.push_back(UniqueName(slot.name, N.playerNames));
  N.playerCountdown = N.playerNames.empty() ? 2 : 9;
}

void DropOwn() {
  if (N.ownExists) DropOwnPlayer(N.ownId);
  N.ownExists = false;
  N.ownNumber = -1;
  N.ownName.clear();
  N.ownId = 0;
}

// The own player is dropped while the session still exists. The description stays, so values and
// flags set before SetGame creates a game go into that game.
void LeaveGame() {
  DropOwn();
  LeaveSession();
  N.currentGame.clear();
  N.table.clear();
  N.playerNames.clear();
  N.playerCountdown = 0;
  N.gameCountdown = 0;
}

void ReadDescription() {
  if (Sessions.inSession) N.description = Sessions.description;
}

// Two halves share a 32-bit word, the even k in the low one: k = 5 is the upper half of words[2].
uint16_t HalfOf(const SessionDescription& d, int k) { return uint16_t(d.words[k / 2] >> (16 * (k % 2))); }

void SetHalf(SessionDescription& d, int k, uint16_t v) {
  uint32_t shift = 16 * (k % 2);
  d.words[k / 2] = (d.words[k / 2] & ~(0xFFFFu << shift)) | uint32_t(v) << shift;
}

// Only a host passes its changes on. For another member they stay in the local copy until the
// session's description is read over them.
void WriteLocalDescription() {
  if (Sessions.hosting) WriteDescription(N.description);
}

// A session keeps the identifier it began with (its peers know it by
// that); a new title counts from the next game on.
void UpdateApplicationId() {
  if (!Sessions.inSession && !Sessions.joining) Sessions.app = ApplicationId();
}

// Splits HOST:PORT at the last colon; without a port, the general one is used. std::stoi throws on
// text that is no number, so entries must have passed SetNetHostOption. Names that cannot be
// resolved are skipped.
std::vector<NetAddress> ResolveHosts() {
  std::vector<NetAddress> out;
  for (const std::string& h : NetOptions.hosts) {
    std::string name = h;
    uint16_t port = NetOptions.port;
    if (size_t colon = h.rfind(':'); colon != std::string::npos) {
      name = h.substr(0, colon);
      port = uint16_t(std::stoi(h.substr(colon + 1)));
    }
    NetAddress a;
    if (PlatformNetResolve(name, a)) {
      a.port = port;
      out.push_back(a);
    }
  }
  return out;
}

}  // namespace

NetGuid ApplicationId() {
  NetGuid id = kBaseApplicationId;
  int32_t title = Program.TitleTextNumber();
  if (title >= 0 && title < Values.texts.Count()) {
    std::string_view t = Values.texts[title].View();
    // Title characters are added in turn to bytes 4 to 9, modulo 256, and the seventh comes back
    // to byte 4. For the title "AB", byte 4 becomes 65 and byte 5 becomes 66.
    for (size_t i = 0; i < t.size(); ++i) id[4 + i % 6] = uint8_t(id[4 + i % 6] + uint8_t(t[i]));
  }
  return id;
}

std::string ConnectionNamesText() {
  EnsureConnections();
  return NameListText(N.connectionNames);
}

std::string ConnectionName() {
  return N.connection >= 0 && size_t(N.connection) < N.connectionNames.size() ? N.connectionNames[N.connection] : "";
}

// An empty or unknown name leaves the game, closes the service and empties the lists. Naming the
// connection already selected just makes the next lists fresh.
void SelectConnection(std::string_view text) {
  EnsureConnections();
  std::string name = TrimmedName(text);
  int32_t found = name.empty() ? -1 : FindConnection(name);
  if (found < 0) {
    LeaveGame();
    CloseSessionService();
    N.connectionNames.clear();
    N.connection = -1;
    N.games.clear();
    N.gameNames.clear();
    return;
  }
  if (found != N.connection) {
    // The identifier has to be current before the service opens. If opening fails, the earlier
    // selection stays in N.connection.
    UpdateApplicationId();
    if (!OpenSessionService(NetOptions.port)) return;
    Sessions.remotes = ResolveHosts();
    N.connection = found;
  }
  N.gameCountdown = 0;
  N.playerCountdown = 0;
}

// Between refreshes the stored list is returned. On a refresh the query goes out last, so its
// answers can appear in a later list at the earliest.
std::string GameNamesText() {
  TakeEvents();
  if (N.connection >= 0 && N.gameCountdown <= 0) {
    PollSessions();
    N.games = RecentSessions();
    N.gameNames.clear();
    for (const FoundSession& f : N.games) {
      N.gameNames.push_back(UniqueName(TrimmedName(f.name), N.gameNames));
      if (N.gameNames.back() == N.currentGame && !Sessions.hosting) N.description = f.description;
    }
    if (!N.currentGame.empty() &&
        std::find(N.gameNames.begin(), N.gameNames.end(), N.currentGame) == N.gameNames.end()) {
      N.gameNames.push_back(N.currentGame);
      // gameNames and games must stay parallel, because SetGame uses the index of a name to find
      // its session.
      N.games.push_back({Sessions.instance, N.currentGame, {}, Sessions.description, 0});
    }
    N.gameCountdown = N.games.empty() ? 2 : 9;
    UpdateApplicationId();
    QuerySessions();
  }
  return NameListText(N.gameNames);
}

// The old game is left before the new one is tried, so a failed join or creation leaves the
// computer in no game. A name in the last game list is joined; one that is not there is created.
void SetGame(std::string_view text) {
  std::string name = TrimmedName(text);
  if (name == N.currentGame) return;
  LeaveGame();
  if (name.empty() || N.connection < 0) return;
  // Must follow LeaveGame, as the identifier is not changed while a session is open or being
  // joined.
  UpdateApplicationId();
  auto it = std::find(N.gameNames.begin(), N.gameNames.end(), name);
  if (it != N.gameNames.end()) {
    const FoundSession& f = N.games[it - N.gameNames.begin()];
    if (f.address.port == 0 || !JoinSession(f)) return;
    N.currentGame = name;
    ReadDescription();
  } else {
    if (!CreateSession(name, N.description)) return;
    N.currentGame = name;
  }
  N.gameCountdown = 0;
  N.playerCountdown = 0;
}

std::string PlayerNamesText() {
  RefreshPlayers(false);
  return NameListText(N.playerNames);
}

void SetOwnPlayer(std::string_view text) {
  std::string name = TrimmedName(text);
  if (name == N.ownName && (N.ownExists || name.empty())) return;
  if (name.empty()) {
    DropOwn();
    RefreshPlayers(true);
    return;
  }
  if (!Sessions.inSession) return;
  // Brings the table up to date first, since both the unique name and the free number are taken
  // from it.
  RefreshPlayers(true);
  std::vector<std::string> others;
  for (const PlayerSlot& slot : N.table)
    if (slot.used && !(N.ownExists && slot.id == N.ownId)) others.push_back(slot.name);
  name = UniqueName(name, others);
  SessionPlayer p;
  // A rename keeps the identifier and the number, so the other players go on addressing the same
  // player.
  if (N.ownExists) {
    p.id = N.ownId;
    p.data = uint32_t(N.ownNumber);
  } else {
    int32_t number = FirstFreeNumber();
    if (number < 0) return;
    p.id = NewPlayerId();
    p.data = uint32_t(number);
    N.ownId = p.id;
    N.ownNumber = number;
    N.ownExists = true;
  }
  p.name = name;
  N.ownName = name;
  // The forced refresh after this looks for ownId among the session's players and would give the
  // own player up again if it were missing.
  PutOwnPlayer(p);
  RefreshPlayers(true);
}

// The low 15 bits hold the value plus 16384: 5 is stored as 16389, and a stored 0 reads as -16384.
// Bit 15 belongs to the flag of the same number.
int32_t GameValue(int k) { return int32_t(HalfOf(N.description, k) & 0x7FFF) - 16384; }

void SetGameValue(int k, double v) {
  double r = std::nearbyint(v);
  // Limits the value to what 15 bits can hold. Written as a negation, the first test also sends
  // NaN to -16384 instead of into an undefined cast.
  int32_t value = !(r >= -16384) ? -16384 : r > 16383 ? 16383 : int32_t(r);
  SetHalf(N.description, k, uint16_t((HalfOf(N.description, k) & 0x8000) | uint16_t(value + 16384)));
  WriteLocalDescription();
}

bool GameFlag(int k) { return HalfOf(N.description, k) & 0x8000; }

void SetGameFlag(int k, bool on) {
  SetHalf(N.description, k, uint16_t((HalfOf(N.description, k) & 0x7FFF) | (on ? 0x8000 : 0)));
  WriteLocalDescription();
}

bool IsHost() {
  TakeEvents();
  return Sessions.inSession && Sessions.hosting;
}

double MaxPlayers() { return N.description.maxPlayers; }

void SetMaxPlayers(double v) {
  double r = std::nearbyint(v);
  // Negative, too large and NaN values all become 0.
  N.description.maxPlayers = r >= 0 && r <= 1048575 ? uint32_t(r) : 0;
  WriteLocalDescription();
}

// A field goes in whole or not at all. The limit includes the two header bytes, and without an own
// player nothing is collected.
void AddMessageBytes(const void* data, size_t size) {
  if (!N.ownExists || N.out.size() + size > kMaxGameMessage) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  N.out.insert(N.out.end(), p, p + size);
}

void SendMessage(bool toPlayer, double player) {
  // A size of 2 is the bare header, so an empty message is not sent.
  if (N.out.size() > 2 && N.ownExists) {
    uint32_t to = 0;
    bool self = false;
    if (toPlayer) {
      double r = std::nearbyint(player);
      // A number without a player leaves `to` at 0, the same value that sending to all uses.
      if (r >= 0 && r < double(N.table.size()) && N.table[size_t(r)].used) {
        to = N.table[size_t(r)].id;
        self = int32_t(r) == N.ownNumber;
      }
    }
    if (!self) {
      // The sender's number goes low byte first: 300 becomes 44 and 1, which ReceiveMessage joins
      // again as 44 + 256.
      N.out[0] = uint8_t(N.ownNumber);
      N.out[1] = uint8_t(N.ownNumber >> 8);
      SendGameMessage(to, N.out);
    }
  }
  // Emptied whether it went or not, so that a message to oneself does not
  // grow with every round of a loop.
  N.out.assign(2, 0);
}

// Returns the sender's number and makes the message the one being read, or returns -1. Messages
// whose header does not fit the sending member, or that bear our own number, are passed over.
int32_t ReceiveMessage() {
  PollSessions();
  TakeEvents();
  if (!N.ownExists) return -1;
  GameMessage m;
  while (NextGameMessage(m)) {
    if (m.data.size() < 3) return -1;
    int32_t sender = m.data[0] | m.data[1] << 8;
    // The header must name a player of the member that sent it.
    bool genuine = false;
    for (const SessionPlayer& p : Sessions.players)
      if (p.owner == m.fromMember && p.data == uint32_t(sender)) genuine = true;
    if (!genuine || sender == N.ownNumber) continue;
    // Replaces the previous message, including any part not yet read. Reading starts at 2, behind
    // the header.
    N.in = std::move(m.data);
    N.readPos = 2;
    return sender;
  }
  return -1;
}

void ReadMessageBytes(void* out, size_t size) {
  uint8_t* p = static_cast<uint8_t*>(out);
  for (size_t i = 0; i < size; ++i) {
    size_t at = N.readPos + i;
    p[i] = at < N.in.size() ? N.in[at] : 0;
  }
  // Clamping before the addition keeps the position from growing without end in a loop that reads
  // past the message. With 5 bytes and position 2, reading 8 gives 3 bytes and 5 zeros and moves
  // to 13 - 3 = 10.
  N.readPos = std::min(N.readPos, N.in.size()) + size;
}

std::string ReadMessageText() {
  std::string text;
  size_t pos = N.readPos;
  while (pos < N.in.size() && N.in[pos] != 0) text.push_back(char(N.in[pos++]));
  // Steps over the terminating zero. If the text ran to the end without one, the position stops at
  // the end, and a position already beyond it does not move back.
  N.readPos = std::min(pos + 1, std::max(N.in.size(), N.readPos));
  return text;
}

std::string NetworkAddress() {
  if (N.addressCountdown <= 0) {
    N.addressCountdown = kAddressTicks;
    std::string a;
    // If the address cannot be had, the last known one stays and the next attempt waits 54 ticks.
    if (PlatformNetLocalAddress(a)) N.address = a;
  }
  return N.address;
}

void NetworkTick() {
  PollSessions();
  TakeEvents();
  for (int32_t* c : {&N.connectionCountdown, &N.gameCountdown, &N.playerCountdown, &N.addressCountdown})
    if (*c > 0) --*c;
  // Handled apart from the other countdowns, because this one starts its work itself when it runs
  // out, while they wait for a request.
  if (--N.descriptionCountdown <= 0) {
    N.descriptionCountdown = kDescriptionTicks;
    ReadDescription();
  }
}

void ShutDownNetwork() {
  LeaveGame();
  CloseSessionService();
}

void ResetNetwork() {
  // Must come before the state is replaced, since leaving needs the own player's identifier and
  // the open session. NetOptions is kept.
  ShutDownNetwork();
  Sessions = SessionState();
  Network = NetworkState();
}

}  // namespace tobik
