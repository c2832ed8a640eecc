/*
 * Keeps one game session in step across several runtimes linked in a star: members link to the
 * host alone, and the host holds the true state and sends it whole when it changes. Transport
 * events flow from PollSessions into HandleNetEvent, which passes link messages to the host's or
 * the member's functions by the hosting flag, and datagrams to discovery. Game messages travel
 * through the host and wait in the inbox for NextGameMessage. Everything works on one global state
 * without locks, so calls must not overlap between threads. The service has to be open before a
 * session can be created or joined.
 */
#include "net/game_sessions.h"

#include <algorithm>

namespace tobik {

SessionState Sessions;

namespace {

constexpr uint32_t kJoinWait_ms = 3000;
constexpr uint32_t kRejoinWait_ms = 5000;
constexpr uint32_t kFoundLife_ms = 3000;
constexpr uint32_t kPendingOwn_ms = 3000;
constexpr size_t kMaxEventsPerPoll = 4096;
constexpr size_t kMaxEarlyJoins = 16;
constexpr uint32_t kAnswerGap_ms = 50;

SessionState& S = Sessions;

// The signed difference stays right when the 32-bit clock wraps: with until = 0xFFFFFFF0 + 3000 =
// 0xBA8 and now = 0xFFFFFFF8 the result is negative, so not yet elapsed. It holds only for times
// less than 2^31 ms apart.
bool Elapsed(uint32_t now, uint32_t until) { return int32_t(now - until) >= 0; }

// The pointer goes into the vector, so adding or removing members makes it invalid.
SessionMember* MemberById(uint32_t id) {
  for (SessionMember& m : S.members)
    if (m.id == id) return &m;
  return nullptr;
}

SessionMember* MemberByLink(NetLink link) {
  // Zero means no link, and the host's own entry has it, as do members still awaited after a
  // migration. Without this test a lookup of 0 would return one of them.
  if (link == 0) return nullptr;
  for (SessionMember& m : S.members)
    if (m.link == link) return &m;
  return nullptr;
}

SessionPlayer* PlayerById(uint32_t id) {
  for (SessionPlayer& p : S.players)
    if (p.id == id) return &p;
  return nullptr;
}

// ReadState must read the same fields in the same order. The order of the members is part of the
// state, since Migrate picks the next host by it. Links are left out because they mean something
// only to the host.
void WriteState(PacketWriter& w) {
  w.Guid(S.instance);
  w.Name(S.name);
  w.U32(S.description.maxPlayers);
  for (uint32_t word : S.description.words) w.U32(word);
  w.U32(S.host);
  w.U32(S.nextMember);
  w.U16(uint16_t(S.members.size()));
  for (const SessionMember& m : S.members) {
    w.U32(m.id);
    w.U32(m.address.host);
    w.U16(m.address.port);
  }
  w.U16(uint16_t(S.players.size()));
  for (const SessionPlayer& p : S.players) {
    w.U32(p.id);
    w.U32(p.owner);
    w.U32(p.data);
    w.Name(p.name);
  }
}

void BroadcastState() {
  if (!S.hosting) return;
  PacketWriter w(PacketType::State, S.app);
  WriteState(w);
  for (const SessionMember& m : S.members)
    if (m.link) PlatformNetSend(m.link, w.Bytes(), true);
  PlatformNetFlush();
}

void Deliver(uint32_t fromMember, const uint8_t* data, size_t size) {
  // A message that would pass either limit is dropped whole. inboxBytes has to stay the sum of the
  // queued sizes; NextGameMessage subtracts what is added here.
  if (S.inbox.size() >= kMaxInboxMessages || S.inboxBytes + size > kMaxInboxBytes) return;
  GameMessage m;
  m.fromMember = fromMember;
  m.data.assign(data, data + size);
  S.inboxBytes += size;
  S.inbox.push_back(std::move(m));
}

bool OwnsPlayer(uint32_t member) {
  for (const SessionPlayer& p : S.players)
    if (p.owner == member) return true;
  return false;
}

// The host passes a game message on: to the owner of one player, or to
// every member with a player but the sender.
void RouteGame(uint32_t from, uint32_t to, const uint8_t* data, size_t size) {
  PacketWriter w(PacketType::Game, S.app);
  w.U32(from);
  w.U32(to);
  w.Raw(data, size);
  // The host has no link to itself, so its own copy goes straight into the inbox. A member without
  // a link, such as one awaited after a migration, misses the message.
  auto give = [&](uint32_t member) {
    if (member == S.self) {
      Deliver(from, data, size);
      return;
    }
    if (SessionMember* m = MemberById(member); m && m->link) PlatformNetSend(m->link, w.Bytes(), false);
  };
  // A message to one player goes to the owner on record, so player 0x00020001 owned by member 2
  // leads to member 2's link. If the player is gone, the message is dropped.
  if (to != 0) {
    if (const SessionPlayer* p = PlayerById(to)) give(p->owner);
  } else {
    for (const SessionMember& m : S.members)
      if (m.id != from && OwnsPlayer(m.id)) give(m.id);
  }
  PlatformNetFlush();
}

// The id is taken by value because Migrate passes one that lives inside the vector being erased
// from. The member's players go too, or receivers would refuse the state for having a player
// without an owner. Telling the others is left to the caller.
void RemoveMember(uint32_t id) {
  S.members.erase(std::remove_if(S.members.begin(), S.members.end(), [&](auto& m) { return m.id == id; }),
                  S.members.end());
  size_t before = S.players.size();
  S.players.erase(std::remove_if(S.players.begin(), S.players.end(), [&](auto& p) { return p.owner == id; }),
                  S.players.end());
  if (S.players.size() != before) S.playersChanged = true;
}

// Forgets the session but leaves the service itself alone: the port, the remotes and the found
// list stay. It closes no links, so hostLink must be unlinked before it is zeroed here.
void ClearSession() {
  S.joining = S.inSession = S.hosting = false;
  S.instance = {};
  S.name.clear();
  S.self = S.host = 0;
  S.nextMember = 1;
  S.hostLink = 0;
  S.joinSent = S.joinRefused = false;
  S.members.clear();
  S.players.clear();
  S.nextPlayerCount = 1;
  S.awaitingMembers = false;
  S.earlyJoins.clear();
  S.pendingOwn.clear();
  S.inbox.clear();
  S.inboxBytes = 0;
}

void SendJoin() {
  PacketWriter w(PacketType::Join, S.app);
  w.Guid(S.instance);
  // Zero asks for a new number. A member already in the session sends its own, so that a new host
  // can match it to the entry it holds.
  w.U32(S.inSession ? S.self : 0);
  PlatformNetSend(S.hostLink, w.Bytes(), true);
  PlatformNetFlush();
  S.joinSent = true;
}

void BecomeHost() {
  // This has to be set before the early joins are replayed below, because HandleNetEvent chooses
  // the host's side by it.
  S.hosting = true;
  S.host = S.self;
  S.hostLink = 0;
  S.becameHost = true;
  S.descriptionChanged = true;
  uint32_t highest = 0;
  for (SessionMember& m : S.members) {
    // HostJoin takes back only members whose link is 0, so each entry starts out as not yet
    // returned.
    m.link = 0;
    highest = std::max(highest, m.id);
    if (m.id == S.self) m.address = {};
  }
  // Numbers of departed members are not given out again: with members 2 and 5 left and nextMember
  // at 7, the next is 7 and not 6. If nextMember were lower, 5 + 1 = 6 would be the least.
  S.nextMember = std::max(S.nextMember, highest + 1);
  S.awaitingMembers = S.members.size() > 1;
  S.awaitUntil_ms = PlatformNetClock_ms() + kRejoinWait_ms;
  // Joins that arrived while this runtime was still a member are replayed as if they had just come
  // in, head check included.
  auto early = std::move(S.earlyJoins);
  S.earlyJoins.clear();
  for (auto& [link, data] : early) {
    NetEvent e;
    e.kind = NetEventKind::Message;
    e.link = link;
    e.data = std::move(data);
    HandleNetEvent(e);
  }
  BroadcastState();
}

// The host is gone: the first member left in the joining order hosts now;
// the others link to it.
void Migrate() {
  if (S.hostLink) PlatformNetUnlink(S.hostLink, true);
  S.hostLink = 0;
  RemoveMember(S.host);
  S.playersChanged = true;
  // Each round ends the search or removes the front member, so the loop finishes. Example: with
  // members 1, 2, 3 and self 3, the loss of host 1 makes 2 the candidate; if no link to 2 can be
  // started, 2 is removed and 3 hosts.
  for (;;) {
    if (S.members.empty() || !MemberById(S.self)) {
      // Nobody to go on with.
      ClearSession();
      return;
    }
    const SessionMember& next = S.members.front();
    S.host = next.id;
    if (next.id == S.self) {
      BecomeHost();
      return;
    }
    if (next.address.host == 0 || next.address.port == 0) {
      RemoveMember(next.id);
      continue;
    }
    // Clearing this lets the Linked event send the join again, now with the member's own number.
    // If the new link fails later, Unlinked leads back into Migrate, which removes this candidate
    // as the current host.
    S.joinSent = false;
    S.hostLink = PlatformNetLink(next.address);
    if (S.hostLink) return;
    RemoveMember(next.id);
  }
}

// ---- The host's side.

void HostJoin(NetLink link, const NetAddress& from, PacketReader& r) {
  NetGuid instance = r.Guid();
  uint32_t rejoin = r.U32();
  if (!r.Ok()) return;
  // A runtime may host another session by the time a join for an earlier one reaches it.
  if (instance != S.instance) {
    PacketWriter w(PacketType::Refuse, S.app);
    PlatformNetSend(link, w.Bytes(), true);
    PlatformNetUnlink(link, false);
    return;
  }
  if (MemberByLink(link)) return;  // already in
  SessionMember* m = rejoin ? MemberById(rejoin) : nullptr;
  // An old number is given back only during the wait after a migration, and only if nobody holds
  // it on a live link. Any other claim is treated as a new member.
  if (m && m->link == 0 && m->id != S.self && S.awaitingMembers) {
    m->link = link;
    m->address = from;
  } else {
    // Member numbers must fit in 16 bits because player ids carry them in their upper half.
    if (S.members.size() >= kMaxMembers || S.nextMember > kMaxMemberId) {
      PacketWriter w(PacketType::Refuse, S.app);
      PlatformNetSend(link, w.Bytes(), true);
      PlatformNetUnlink(link, false);
      return;
    }
    S.members.push_back({S.nextMember++, from, link});
    m = &S.members.back();
  }
  // The Welcome goes out before the broadcast, which also reaches the new member: a joining
  // runtime ignores State until a Welcome has put it in the session.
  PacketWriter w(PacketType::Welcome, S.app);
  w.U32(m->id);
  WriteState(w);
  PlatformNetSend(link, w.Bytes(), true);
  BroadcastState();
}

void HostPlayerSet(const SessionMember& m, PacketReader& r) {
  SessionPlayer p;
  p.id = r.U32();
  p.data = r.U32();
  p.name = r.Name();
  p.owner = m.id;
  // The owner comes from the link, and the id must agree with it: 0x00030002 >> 16 is 3, so only
  // member 3 can set that player.
  if (!r.Ok() || p.id >> 16 != m.id) return;
  if (SessionPlayer* old = PlayerById(p.id)) {
    // A repeat that changes nothing causes no broadcast.
    if (old->name == p.name && old->data == p.data) return;
    *old = p;
  } else {
    // The limits apply to new players only, so an existing one can still be changed when the
    // session is full. A maxPlayers of 0 sets no limit of its own.
    size_t own = std::count_if(S.players.begin(), S.players.end(), [&](auto& q) { return q.owner == m.id; });
    if (S.players.size() >= kMaxSessionPlayers || own >= kMaxPlayersPerMember) return;
    if (S.description.maxPlayers > 0 && S.players.size() >= S.description.maxPlayers) return;
    S.players.push_back(p);
  }
  S.playersChanged = true;
  BroadcastState();
}

void HostPlayerDrop(const SessionMember& m, PacketReader& r) {
  uint32_t id = r.U32();
  if (!r.Ok()) return;
  SessionPlayer* p = PlayerById(id);
  // A member can drop only its own players; an unknown id is ignored.
  if (!p || p->owner != m.id) return;
  S.players.erase(S.players.begin() + (p - S.players.data()));
  S.playersChanged = true;
  BroadcastState();
}

void HostMessage(const NetEvent& e, PacketReader& r, PacketType type) {
  // A joining link belongs to no member yet, so this comes before the lookup. Other types from an
  // unknown link are ignored.
  if (type == PacketType::Join) {
    HostJoin(e.link, e.from, r);
    return;
  }
  SessionMember* m = MemberByLink(e.link);
  if (!m) return;
  switch (type) {
    case PacketType::PlayerSet:
      HostPlayerSet(*m, r);
      break;
    case PacketType::PlayerDrop:
      HostPlayerDrop(*m, r);
      break;
    case PacketType::Game: {
      r.U32();  // the sender's claim; the host knows better
      uint32_t to = r.U32();
      size_t size = 0;
      const uint8_t* data = r.Rest(size);
      if (r.Ok() && size > 0) RouteGame(m->id, to, data, size);
      break;
    }
    default:
      break;
  }
}

// ---- A member's side.

// The session state as the host sends it, taken over only when all of it
// is well formed.
bool ReadState(PacketReader& r) {
  NetGuid instance = r.Guid();
  std::string name = r.Name();
  SessionDescription d;
  d.maxPlayers = r.U32();
  for (uint32_t& word : d.words) word = r.U32();
  uint32_t host = r.U32();
  uint32_t nextMember = r.U32();
  size_t memberCount = r.U16();
  // The count is checked before the vector is sized by it, as is the player count below.
  // Everything is read into locals, so returning false here leaves the session as it was.
  if (!r.Ok() || instance != S.instance || memberCount > kMaxMembers) return false;
  std::vector<SessionMember> members(memberCount);
  for (SessionMember& m : members) {
    m.id = r.U32();
    m.address.host = r.U32();
    m.address.port = r.U16();
  }
  size_t playerCount = r.U16();
  if (!r.Ok() || playerCount > kMaxSessionPlayers) return false;
  std::vector<SessionPlayer> players(playerCount);
  for (SessionPlayer& p : players) {
    p.id = r.U32();
    p.owner = r.U32();
    p.data = r.U32();
    p.name = r.Name();
  }
  // Bytes left over mean that the layout does not match, and the state is refused.
  if (!r.Ok() || r.Left() != 0) return false;
  // Numbers unique, every player owned by a member, the host a member.
  for (size_t i = 0; i < members.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (members[i].id == members[j].id) return false;
  for (size_t i = 0; i < players.size(); ++i) {
    if (std::none_of(members.begin(), members.end(), [&](auto& m) { return m.id == players[i].owner; }))
      return false;
    for (size_t j = 0; j < i; ++j)
      if (players[i].id == players[j].id) return false;
  }
  if (std::none_of(members.begin(), members.end(), [&](auto& m) { return m.id == host; })) return false;
  // Own players the host has not seen yet stay.
  uint32_t now = PlatformNetClock_ms();
  // A pending player is settled once the host's state shows the same name and data, or when its
  // time is up. After that the host's word counts.
  std::erase_if(S.pendingOwn, [&](auto& pending) {
    if (Elapsed(now, pending.second)) return true;
    for (const SessionPlayer& p : players)
      if (p.id == pending.first.id && p.name == pending.first.name && p.data == pending.first.data) return true;
    return false;
  });
  // The host may have sent this state before it saw the latest change. If a player was just
  // renamed, the old name arrives here and is replaced by the pending copy, so the change does not
  // flicker back.
  for (auto& pending : S.pendingOwn) {
    auto it = std::find_if(players.begin(), players.end(), [&](auto& p) { return p.id == pending.first.id; });
    if (it != players.end())
      *it = pending.first;
    else if (players.size() < kMaxSessionPlayers)
      players.push_back(pending.first);
  }
  if (d != S.description) S.descriptionChanged = true;
  // The comparison goes position by position, so a new order counts as a change too. It has to
  // happen before the lists are moved below.
  bool playersSame = players.size() == S.players.size() &&
                     std::equal(players.begin(), players.end(), S.players.begin(), [](auto& a, auto& b) {
                       return a.id == b.id && a.owner == b.owner && a.data == b.data && a.name == b.name;
                     });
  if (!playersSame) S.playersChanged = true;
  S.name = name;
  S.description = d;
  S.host = host;
  S.nextMember = nextMember;
  S.members = std::move(members);
  S.players = std::move(players);
  return true;
}

void MemberMessage(const NetEvent& e, PacketReader& r, PacketType type) {
  if (type == PacketType::Join) {
    // A member that lost the host before this runtime did; kept until it
    // is clear who hosts.
    if (S.inSession && S.earlyJoins.size() < kMaxEarlyJoins) S.earlyJoins.emplace_back(e.link, e.data);
    return;
  }
  // Only the current host is listened to; packets still coming from a former host's link are
  // ignored.
  if (e.link != S.hostLink || S.hostLink == 0) return;
  switch (type) {
    case PacketType::Welcome: {
      if (!S.joining && !S.inSession) break;
      uint32_t self = r.U32();
      // Taken back after a migration: under the same number.
      if (!r.Ok() || self == 0 || (S.inSession && self != S.self)) break;
      uint32_t before = S.self;
      S.self = self;
      if (!ReadState(r) || !MemberById(self)) {
        S.self = before;
        break;
      }
      S.joining = false;
      S.inSession = true;
      break;
    }
    case PacketType::Refuse:
      // This ends the wait in JoinSession.
      if (S.joining) S.joinRefused = true;
      break;
    case PacketType::State:
      if (S.inSession) ReadState(r);
      break;
    case PacketType::Game: {
      if (!S.inSession) break;
      // The sender's number is the one the host filled in. The target is skipped, since the host
      // has already chosen who gets the message.
      uint32_t from = r.U32();
      r.U32();
      size_t size = 0;
      const uint8_t* data = r.Rest(size);
      if (r.Ok() && size > 0 && from != S.self) Deliver(from, data, size);
      break;
    }
    case PacketType::Leaving:
      // Migration starts at once instead of waiting for the link to drop. hostLink changes in the
      // process, so a later Unlinked for the old link does not set off a second one.
      if (S.inSession) Migrate();
      break;
    default:
      break;
  }
}

void AnswerQuery(const NetEvent& e) {
  if (!S.hosting || e.data.size() < kNetQuerySize) return;
  uint32_t now = PlatformNetClock_ms();
  // The bucket gains 0.01 per ms, or ten answers a second, and holds at most 20. Example: 0.5 left
  // and 100 ms passed gives 1.5; one answer takes it back to 0.5.
  S.answerTokens = std::min(20.0, S.answerTokens + (now - S.tokensAt_ms) * 0.01);
  S.tokensAt_ms = now;
  if (S.answerTokens < 1) return;
  // An asker heard again within 50 ms gets no answer and costs no token.
  for (auto& [who, when] : S.lastAnswers)
    if (who == e.from && !Elapsed(now, when + kAnswerGap_ms)) return;
  S.answerTokens -= 1;
  // The asker's old entry goes before the new one is added, so an address is listed at most once.
  std::erase_if(S.lastAnswers, [&](auto& a) { return a.first == e.from || Elapsed(now, a.second + 1000); });
  if (S.lastAnswers.size() < 64) S.lastAnswers.emplace_back(e.from, now);
  // TakeAnswer reads these fields in the same order.
  PacketWriter w(PacketType::Answer, S.app);
  w.Guid(S.instance);
  w.Name(S.name);
  w.U32(S.description.maxPlayers);
  for (uint32_t word : S.description.words) w.U32(word);
  w.U16(uint16_t(S.players.size()));
  PlatformNetSendDatagram(e.from, w.Bytes());
}

void TakeAnswer(const NetEvent& e, PacketReader& r) {
  FoundSession f;
  f.instance = r.Guid();
  f.name = r.Name();
  f.description.maxPlayers = r.U32();
  for (uint32_t& word : f.description.words) word = r.U32();
  // The player count is read only to move past it.
  r.U16();
  if (!r.Ok() || e.from.host == 0 || e.from.port == 0) return;
  f.address = e.from;
  f.heard_ms = PlatformNetClock_ms();
  // Sessions are matched by instance and not by address, so one that answers both a broadcast and
  // a direct query is listed once, with the address heard last.
  for (FoundSession& old : S.found)
    if (old.instance == f.instance) {
      old = f;
      return;
    }
  if (S.found.size() < kMaxFoundSessions) S.found.push_back(f);
}

void CheckTimeouts() {
  uint32_t now = PlatformNetClock_ms();
  if (S.hosting && S.awaitingMembers && Elapsed(now, S.awaitUntil_ms)) {
    // Once this is cleared, a late returner can no longer claim its old number and joins as a new
    // member.
    S.awaitingMembers = false;
    // The ids are collected first because RemoveMember erases from the list being walked.
    std::vector<uint32_t> gone;
    for (const SessionMember& m : S.members)
      if (m.id != S.self && m.link == 0) gone.push_back(m.id);
    for (uint32_t id : gone) RemoveMember(id);
    if (!gone.empty()) BroadcastState();
  }
}

}  // namespace

bool OpenSessionService(uint16_t port) {
  // A second call keeps the first port, whatever port it asks for.
  if (S.open) return true;
  if (!PlatformNetOpen(port)) return false;
  S.open = true;
  S.port = port;
  return true;
}

void CloseSessionService() {
  // Leaving needs the transport to send the farewell, so it comes before the close.
  LeaveSession();
  if (S.open) PlatformNetClose();
  S.open = false;
  S.found.clear();
}

void HandleNetEvent(const NetEvent& e) {
  switch (e.kind) {
    case NetEventKind::Linked:
      // Only the link this runtime opened to a host calls for action. A host does nothing about an
      // incoming link until its Join arrives.
      if (e.link == S.hostLink && !S.hosting && (S.joining || S.inSession) && !S.joinSent) SendJoin();
      return;
    case NetEventKind::Unlinked:
      if (S.hosting) {
        if (SessionMember* m = MemberByLink(e.link)) {
          RemoveMember(m->id);
          BroadcastState();
        }
      } else if (e.link == S.hostLink && S.hostLink) {
        // While joining, a lost link counts as a refusal; once in the session, it means the host
        // is gone.
        if (S.joining)
          S.joinRefused = true;
        else if (S.inSession)
          Migrate();
      }
      // A stored join must not be replayed for a link that no longer exists.
      std::erase_if(S.earlyJoins, [&](auto& j) { return j.first == e.link; });
      return;
    case NetEventKind::Message:
    case NetEventKind::Datagram: {
      PacketReader r(e.data.data(), e.data.size());
      PacketType type;
      if (!r.Head(S.app, type)) return;
      // Datagrams serve discovery alone. Session packets sent that way are ignored, since
      // membership is tied to a link.
      if (e.kind == NetEventKind::Datagram) {
        if (type == PacketType::Query) AnswerQuery(e);
        if (type == PacketType::Answer) TakeAnswer(e, r);
        return;
      }
      if (S.hosting)
        HostMessage(e, r, type);
      else
        MemberMessage(e, r, type);
      return;
    }
    case NetEventKind::None:
      return;
  }
}

void PollSessions() {
  if (!S.open) return;
  NetEvent e;
  for (size_t i = 0; i < kMaxEventsPerPoll && PlatformNetPoll(e, 0); ++i) HandleNetEvent(e);
  // Time-outs come after the events, so a rejoin handled just above still finds its place kept.
  CheckTimeouts();
}

// Does not wait for answers: they are taken in by later polls and read through RecentSessions.
void QuerySessions() {
  if (!S.open) return;
  PacketWriter w(PacketType::Query, S.app);
  w.PadTo(kNetQuerySize);
  for (const NetAddress& a : PlatformNetBroadcastAddresses(S.port)) PlatformNetSendDatagram(a, w.Bytes());
  for (const NetAddress& a : S.remotes) PlatformNetSendDatagram(a, w.Bytes());
}

std::vector<FoundSession> RecentSessions() {
  uint32_t now = PlatformNetClock_ms();
  // A session stays listed for 3 seconds after its last answer, so queries must be repeated more
  // often than that to keep it there.
  std::erase_if(S.found, [&](auto& f) { return Elapsed(now, f.heard_ms + kFoundLife_ms); });
  return S.found;
}

bool CreateSession(const std::string& name, const SessionDescription& description) {
  if (!S.open) return false;
  LeaveSession();
  PlatformNetRandom(S.instance.data(), S.instance.size());
  S.name = name.substr(0, kNetMaxName);
  S.description = description;
  // The creator is member 1, so its first player id is 1 << 16 | 1 = 65537.
  S.self = S.host = 1;
  S.nextMember = 2;
  S.members = {{1, {}, 0}};
  S.inSession = S.hosting = true;
  return true;
}

bool JoinSession(const FoundSession& session) {
  if (!S.open) return false;
  LeaveSession();
  S.instance = session.instance;
  S.name = session.name;
  S.joining = true;
  S.hostLink = PlatformNetLink(session.address);
  if (!S.hostLink) {
    ClearSession();
    return false;
  }
  uint32_t until = PlatformNetClock_ms() + kJoinWait_ms;
  NetEvent e;
  // Blocks the caller until a Welcome clears joining, a refusal or lost link is noted, or 3
  // seconds have passed.
  while (S.joining && !S.joinRefused && !Elapsed(PlatformNetClock_ms(), until))
    if (PlatformNetPoll(e, 20)) HandleNetEvent(e);
  if (!S.inSession) {
    if (S.hostLink) PlatformNetUnlink(S.hostLink, true);
    ClearSession();
    return false;
  }
  // ReadState flags only differences from what was held before, so a description that happens to
  // be equal would otherwise go unannounced.
  S.descriptionChanged = true;
  S.playersChanged = true;
  return true;
}

void LeaveSession() {
  if (S.hosting) {
    // The farewell is flushed before the links are closed, so that members can start to migrate
    // right away.
    PacketWriter w(PacketType::Leaving, S.app);
    for (const SessionMember& m : S.members)
      if (m.link) PlatformNetSend(m.link, w.Bytes(), true);
    PlatformNetFlush();
    for (const SessionMember& m : S.members)
      if (m.link) PlatformNetUnlink(m.link, false);
  } else if (S.hostLink) {
    // A member sends no farewell; the host removes it when the link drops.
    PlatformNetUnlink(S.hostLink, false);
  }
  PlatformNetFlush();
  ClearSession();
}

void WriteDescription(const SessionDescription& description) {
  if (!S.hosting || description == S.description) return;
  S.description = description;
  BroadcastState();
}

// Member 3's first player gets 3 << 16 | 1 = 196609. The mask keeps the count out of the member
// number. Call it only inside a session, when self is set.
uint32_t NewPlayerId() { return S.self << 16 | (S.nextPlayerCount++ & 0xFFFF); }

void PutOwnPlayer(const SessionPlayer& player) {
  if (!S.inSession) return;
  SessionPlayer p = player;
  p.owner = S.self;
  p.name = p.name.substr(0, kNetMaxName);
  // The local list changes at once, without waiting for the host to confirm.
  if (SessionPlayer* old = PlayerById(p.id))
    *old = p;
  else if (S.players.size() < kMaxSessionPlayers)
    S.players.push_back(p);
  if (S.hosting) {
    BroadcastState();
    return;
  }
  // Only the newest version of a player is kept pending, so ReadState does not put an older one
  // back.
  std::erase_if(S.pendingOwn, [&](auto& q) { return q.first.id == p.id; });
  S.pendingOwn.emplace_back(p, PlatformNetClock_ms() + kPendingOwn_ms);
  PacketWriter w(PacketType::PlayerSet, S.app);
  w.U32(p.id);
  w.U32(p.data);
  w.Name(p.name);
  PlatformNetSend(S.hostLink, w.Bytes(), true);
  PlatformNetFlush();
}

void DropOwnPlayer(uint32_t id) {
  std::erase_if(S.players, [&](auto& p) { return p.id == id; });
  // A pending entry left behind would make ReadState add the player again.
  std::erase_if(S.pendingOwn, [&](auto& q) { return q.first.id == id; });
  // Queued messages do not record which player they were for, so the inbox is emptied as a whole,
  // and its byte count with it.
  S.inbox.clear();
  S.inboxBytes = 0;
  if (!S.inSession) return;
  if (S.hosting) {
    BroadcastState();
    return;
  }
  PacketWriter w(PacketType::PlayerDrop, S.app);
  w.U32(id);
  PlatformNetSend(S.hostLink, w.Bytes(), true);
  PlatformNetFlush();
}

void SendGameMessage(uint32_t toPlayer, const std::vector<uint8_t>& data) {
  // Receivers drop messages without data, so an empty one is not sent.
  if (!S.inSession || data.empty()) return;
  if (S.hosting) {
    RouteGame(S.self, toPlayer, data.data(), data.size());
    return;
  }
  PacketWriter w(PacketType::Game, S.app);
  w.U32(S.self);
  w.U32(toPlayer);
  w.Raw(data.data(), data.size());
  PlatformNetSend(S.hostLink, w.Bytes(), false);
  PlatformNetFlush();
}

bool NextGameMessage(GameMessage& message) {
  if (S.inbox.empty()) return false;
  message = std::move(S.inbox.front());
  S.inbox.pop_front();
  // The size is read from the message after the move, since the queue entry is already gone.
  S.inboxBytes -= message.data.size();
  return true;
}

// Null if the id is unknown. The pointer holds only until the player list changes, which any poll
// can cause.
const SessionPlayer* FindSessionPlayer(uint32_t id) { return PlayerById(id); }

}  // namespace tobik
