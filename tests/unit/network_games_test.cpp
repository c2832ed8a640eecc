/*
 * Checks how players are named, how the host and a member treat incoming packets, and how player
 * numbers and game values behave. Packets are built with a PacketWriter and handed to
 * HandleNetEvent as if a link had delivered them; the tests then look at the global Sessions and
 * Network. Because that state is shared, a test sets it up again with StartReplay, where 0 makes
 * this side the host and 1 a member, or with ResetNetwork. The last test feeds randomly damaged
 * packets through the replay code and checks its bounds after each input.
 */
#include <gtest/gtest.h>

#include <random>

#include "../../fuzz/net_packet_replay.h"
#include "net/unique_names.h"

namespace tobik {
namespace {

TEST(NetworkNames, MadeUniqueInListOrder) {
  struct Case {
    std::vector<std::string> names, listed;
  };
  // A number at the end of a name is replaced, not extended: the third "Race 2" finds "Race" and
  // "Race 2" taken and becomes "Race 3", not "Race 2 2". The digit of "Player1" is dropped even
  // without a clash. A name with nothing left, such as blanks or "7", becomes "#".
  const Case cases[] = {
      {{"Race", "Race", "Race 2"}, {"Race", "Race 2", "Race 3"}},
      {{"Pavel", "Pavel"}, {"Pavel", "Pavel 2"}},
      {{"", " \t", "7"}, {"#", "# 2", "# 3"}},
      {{"Player1", "Player 2\t", "Other"}, {"Player", "Player 2", "Other"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> listed;
    // Each name is compared only with those listed before it, so the first holder keeps the plain
    // name and the order decides the numbers.
    for (const std::string& n : c.names) listed.push_back(UniqueName(n, listed));
    EXPECT_EQ(listed, c.listed);
  }
}

// Builds a packet of whichever type is given, not only State: the writer starts it with the type
// and the replay program's identity, and body adds the rest.
std::vector<uint8_t> StatePacket(PacketType type, const std::function<void(PacketWriter&)>& body) {
  PacketWriter w(type, kReplayApp);
  body(w);
  return w.Bytes();
}

// Skips the sockets. The link tells the receiver who is sending: link 1 is the host for a member,
// and links 2 and 3 are those members for the host.
void Message(NetLink link, const std::vector<uint8_t>& data) {
  NetEvent e;
  e.kind = NetEventKind::Message;
  e.link = link;
  e.data = data;
  HandleNetEvent(e);
}

// A state from the host: members 1 and 2, the players given.
std::vector<uint8_t> State(uint16_t memberCount, std::vector<SessionPlayer> players, uint16_t playerCount,
                           bool cut = false) {
  // Both counts are written as given, while two member entries and the listed players follow, so a
  // count can promise more than the packet holds. With cut set, each player lacks its name.
  return StatePacket(PacketType::State, [&](PacketWriter& w) {
    w.Guid(kReplayInstance);
    w.Name("Race");
    // The limit of 4 players is the mark by which the member test sees that a state was taken.
    w.U32(4);
    for (int i = 0; i < 4; ++i) w.U32(0x12345678);
    w.U32(1);
    w.U32(5);
    w.U16(memberCount);
    for (uint32_t id = 1; id <= 2; ++id) {
      w.U32(id);
      w.U32(0x0100007F);
      w.U16(uint16_t(4000 + id));
    }
    w.U16(playerCount);
    for (const SessionPlayer& p : players) {
      w.U32(p.id);
      w.U32(p.owner);
      w.U32(p.data);
      if (!cut) w.Name(p.name);
    }
  });
}

TEST(NetworkSessions, MemberTakesOnlyWellFormedStates) {
  // The upper 16 bits of a player's identifier are its owner's member number: 0x20001 belongs to
  // member 2.
  std::vector<SessionPlayer> good = {{0x10001, 1, 0, "Host"}, {0x20001, 2, 1, "Me"}};
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    bool taken;
  };
  const Case cases[] = {
      {"well formed", State(2, good, 2), true},
      {"more members than sent", State(3, good, 2), false},
      {"more players than sent", State(2, good, 60000), false},
      {"names cut off", State(2, good, 2, true), false},
      {"a player of no member", State(2, {{0x90001, 9, 0, "X"}}, 1), false},
      {"one player twice", State(2, {good[0], good[0]}, 2), false},
      {"bytes left over", [&] { auto p = State(2, good, 2); p.push_back(0); return p; }(), false},
      {"another version", [&] { auto p = State(2, good, 2); p[4] = kNetProtocolVersion + 1; return p; }(), false},
      {"another program", [&] { auto p = State(2, good, 2); p[6] ^= 1; return p; }(), false},
      {"a zero in a name", State(2, {{0x10001, 1, 0, std::string("Ho\0st", 5)}}, 1), false},
  };
  for (const Case& c : cases) {
    // Starts over for each case, so a state taken earlier cannot count for the next one.
    StartReplay(1);
    Message(1, c.packet);
    EXPECT_EQ(Sessions.description.maxPlayers == 4, c.taken) << c.what;
    if (c.taken) EXPECT_EQ(Sessions.members.size(), 2u) << c.what;
    // A refused packet must change nothing, even when its first entries were readable: the three
    // players of the replay's start remain.
    if (!c.taken) EXPECT_EQ(Sessions.players.size(), 3u) << c.what;  // as it was
  }
}

TEST(NetworkSessions, HostChecksWhoSendsWhat) {
  StartReplay(0);
  // Member 2 may not create a player in member 3's name, nor more than
  // its share.
  Message(2, StatePacket(PacketType::PlayerSet, [](PacketWriter& w) {
            // The upper half of 0x30002 names member 3, but the packet arrives on member 2's link.
            w.U32(0x30002);
            w.U32(5);
            w.Name("Forged");
          }));
  EXPECT_EQ(FindSessionPlayer(0x30002), nullptr);
  // Asks for 38 players, 0x20002 to 0x20027, whose identifiers do belong to member 2, so only the
  // share can stop them.
  for (uint32_t k = 2; k < 40; ++k)
    Message(2, StatePacket(PacketType::PlayerSet, [&](PacketWriter& w) {
              w.U32(0x20000 | k);
              w.U32(k);
              w.Name("Many");
            }));
  size_t ofTwo = 0;
  for (const SessionPlayer& p : Sessions.players) ofTwo += p.owner == 2;
  // Equality shows both that the share can be used up and that it is never exceeded.
  EXPECT_EQ(ofTwo, kMaxPlayersPerMember);
  // A game message names its sender as the host's link knows it.
  Message(3, StatePacket(PacketType::Game, [](PacketWriter& w) {
            w.U32(2);  // a lie
            w.U32(0);
            const uint8_t body[] = {1, 0, 42};
            w.Raw(body, sizeof body);
          }));
  // The message is kept, but under member 3, whose link brought it, not under the 2 written in the
  // packet.
  ASSERT_EQ(Sessions.inbox.size(), 1u);
  EXPECT_EQ(Sessions.inbox.front().fromMember, 3u);
  // Its header claims player number 1 (member 2's): not taken.
  EXPECT_EQ(ReceiveMessage(), -1);
}

TEST(NetworkSessions, MessagesReadPastTheirEndAsZero) {
  StartReplay(1);
  Message(1, StatePacket(PacketType::Game, [](PacketWriter& w) {
            w.U32(3);
            w.U32(0);
            const uint8_t body[] = {2, 0, 'h', 'i', 0, 200};
            w.Raw(body, sizeof body);
          }));
  EXPECT_EQ(ReceiveMessage(), 2);
  // The text ends at its zero byte, which is consumed too, so the next read gets the 200.
  EXPECT_EQ(ReadMessageText(), "hi");
  uint8_t b = 0;
  ReadMessageBytes(&b, 1);
  EXPECT_EQ(b, 200);
  // Starts at 1 so that the 0 below has to be written by the read, not left over.
  double d = 1;
  ReadMessageBytes(&d, sizeof d);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(ReadMessageText(), "");
  EXPECT_EQ(ReceiveMessage(), -1);
}

// Two players of one number: the one with the greater identifier moves to
// the first free number, and only its owner writes that down.
TEST(NetworkGames, PlayerNumberConflictsGoToTheGreaterIdentifier) {
  struct Case {
    uint32_t otherId, otherOwner, number;
    int32_t ownNumber, otherListed;
  };
  // This runtime is member 2 with player 0x20001 of number 1.
  const Case cases[] = {
      {0x10001, 1, 1, 0, 1},  // the host's player is older: this one moves to 0
      {0x30001, 3, 1, 1, 0},  // a newer player moves, this one stays
      {0x10001, 1, 5, 1, 5},  // no conflict
      {0x10001, 1, 4000, 1, 0},  // no such number: the first free one
  };
  for (const Case& c : cases) {
    StartReplay(1);
    Sessions.members = {{1, {}, 0}, {2, {0x0100007F, 2000}, 0}, {3, {0x0100007F, 3000}, 0}};
    Sessions.players = {{0x20001, 2, 1, "Me"}, {c.otherId, c.otherOwner, c.number, "Other"}};
    Network.ownNumber = 1;
    PlayerNamesText();
    // The names are asked for twice with the countdown at zero in between, and only the second
    // answer is checked.
    Network.playerCountdown = 0;
    std::string names = PlayerNamesText();
    EXPECT_EQ(Network.ownNumber, c.ownNumber) << c.otherId << " " << c.number;
    // Must hold before the table is indexed on the next line.
    ASSERT_GT(Network.table.size(), size_t(c.otherListed));
    EXPECT_EQ(Network.table[c.otherListed].id, c.otherId);
    // This member's own player carries its new number in the session data, where the other members
    // can see it.
    EXPECT_EQ(FindSessionPlayer(0x20001)->data, uint32_t(c.ownNumber));
    EXPECT_EQ(FindSessionPlayer(c.otherId)->data, c.number);  // not ours to change
    // Names come in the order of their numbers, and unused numbers add no line: own number 1 and
    // other number 5 give just two lines.
    EXPECT_EQ(names, c.otherListed < c.ownNumber ? "Other\r\nMe\r\n" : "Me\r\nOther\r\n");
  }
}

TEST(NetworkGames, GameValuesAreClampedAndKeepTheirFlags) {
  ResetNetwork();
  // Values are held to -16384 through 16383, the range of a signed 15-bit number. -3.6 becomes -4,
  // so the fraction is not simply cut off.
  const struct {
    double set;
    int32_t read;
  } cases[] = {{20000, 16383}, {-20000, -16384}, {16383, 16383}, {-3.6, -4}, {0, 0}};
  for (int k = 0; k < 8; ++k)
    for (const auto& c : cases) {
      // The flag is set before the value, so a value that spilled into it, above all a negative
      // one, would show in the check below.
      SetGameFlag(k, k % 2 == 0);
      SetGameValue(k, c.set);
      EXPECT_EQ(GameValue(k), c.read);
      EXPECT_EQ(GameFlag(k), k % 2 == 0);
    }
  // 1048575 is 2^20 - 1, the largest limit that is kept; one more reads back as 0.
  SetMaxPlayers(1048576);
  EXPECT_EQ(MaxPlayers(), 0);
  SetMaxPlayers(1048575);
  EXPECT_EQ(MaxPlayers(), 1048575);
}

// Valid packets of every kind, mutated: bounds hold whatever comes.
TEST(NetworkSessions, MutatedPacketsKeepTheBounds) {
  // The fixed seed repeats the same packets on every run, so the round number in a failure is
  // enough to find its input.
  std::mt19937 random(44);
  std::vector<SessionPlayer> players = {{0x10001, 1, 0, "Host"}, {0x20001, 2, 1, "Me"}};
  std::vector<std::vector<uint8_t>> seeds = {State(2, players, 2)};
  for (PacketType t : {PacketType::Join, PacketType::Welcome, PacketType::PlayerSet, PacketType::PlayerDrop,
                       PacketType::Game, PacketType::Leaving, PacketType::Answer, PacketType::Query})
    seeds.push_back(StatePacket(t, [&](PacketWriter& w) {
      // A Welcome packet has a member number ahead of the fields shared with the others.
      if (t == PacketType::Welcome) w.U32(2);
      w.Guid(kReplayInstance);
      w.U32(0x20002);
      w.Name("Name");
      w.U32(1);
      w.PadTo(kNetQuerySize);
    }));
  for (int round = 0; round < 20000; ++round) {
    // One leading byte, then one to six packets, each with a control byte and a two-byte
    // little-endian length before its data. The length is that of the damaged packet, so the
    // framing stays right and only the contents are wrong.
    std::vector<uint8_t> input = {uint8_t(random())};
    for (int n = 1 + random() % 6; n > 0; --n) {
      std::vector<uint8_t> p = seeds[random() % seeds.size()];
      for (int m = random() % 4; m > 0; --m) p[random() % p.size()] = uint8_t(random());
      // About a third of the packets are cut short, possibly to nothing.
      if (random() % 3 == 0) p.resize(random() % p.size());
      uint8_t control = uint8_t(random() % 16);  // a packet given whole
      input.push_back(control);
      input.push_back(uint8_t(p.size()));
      input.push_back(uint8_t(p.size() >> 8));
      input.insert(input.end(), p.begin(), p.end());
    }
    ReplayNetInput(input.data(), input.size());
    ASSERT_TRUE(ReplayBoundsHold()) << "round " << round;
  }
  ResetNetwork();
}

}  // namespace
}  // namespace tobik
