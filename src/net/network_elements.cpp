// The elements of network games: connections, games, players, game values
// and flags, messages, and the computer's network address.
#include <cstring>

#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "net/network_games.h"

namespace tobik {

namespace {

// Binds the network elements to the functions of net/network_games.h. Executors that read return a
// value or fill the given text, and those that set take their operand through ReadTextOperand,
// RunNumber or RunLogical and pass it on. The state they share is Network, with one message being
// built and one being read. Fields of a message carry no type or name, so the receiver must read
// them in the order and with the types the sender added them. The table at the end ties the
// executors to element ids, and RegisterNetworkElements hands it to the registry.
void ExecConnectionNames(Text& out) { out = Text(ConnectionNamesText()); }
void ExecConnection(Text& out) { out = Text(ConnectionName()); }
void ExecSetConnection() { SelectConnection(ReadTextOperand().View()); }
void ExecGameNames(Text& out) { out = Text(GameNamesText()); }
// Gives the stored name without taking session events first, so a session that has just ended
// shows here once NetworkTick or another call has run TakeEvents.
void ExecGame(Text& out) { out = Text(Network.currentGame); }
void ExecSetGame() { SetGame(ReadTextOperand().View()); }
void ExecPlayerNames(Text& out) { out = Text(PlayerNamesText()); }
// May differ from the name the program asked for, because SetOwnPlayer passes it through
// UniqueName against the other players.
void ExecPlayer(Text& out) { out = Text(Network.ownName); }
void ExecSetPlayer() { SetOwnPlayer(ReadTextOperand().View()); }

// The executors in the table take no index argument, so the number of the game value is fixed at
// compile time: one instance of the template for K from 0 to 7, created by GAME_VALUE below.
template <int K>
double ExecGameValue() {
  return GameValue(K);
}
template <int K>
void ExecSetGameValue() {
  SetGameValue(K, RunNumber());
}
template <int K>
uint8_t ExecGameFlag() {
  return GameFlag(K);
}
// Value K and flag K share one 16-bit half of the description, and the setters in
// network_games.cpp take care to leave the other one's bits alone.
template <int K>
void ExecSetGameFlag() {
  SetGameFlag(K, RunLogical() != 0);
}

uint8_t ExecIsHost() { return IsHost(); }
double ExecMaxPlayers() { return MaxPlayers(); }
void ExecSetMaxPlayers() { SetMaxPlayers(RunNumber()); }
double ExecPlayerNumber() { return Network.ownNumber; }

double ExecReceive() { return ReceiveMessage(); }
void ExecSendAll() { SendMessage(false, 0); }
void ExecSendTo() { SendMessage(true, RunNumber()); }
// Chooses between two executors at compile time. If a number operand can be emitted, ExecSendTo
// runs with it; otherwise ExecSendAll is emitted alone. Either way an item has been emitted, hence
// the constant true.
bool CompileSend(int32_t index, const ElementRow&) {
  if (EmitWithOperand(Kind::Number, index, AsAny(ExecSendTo))) return true;
  EmitItem(AsAny(ExecSendAll));
  return true;
}

// Doubles travel in the little-endian layout of the machines that run us.
double ExecReadNumber() {
  // ReadMessageBytes fills all 8 bytes, with zeros past the end of the message, so v needs no
  // starting value. Reading entirely past the end gives 0.
  double v;
  ReadMessageBytes(&v, sizeof v);
  return v;
}
void ExecAddNumber() {
  double v = RunNumber();
  AddMessageBytes(&v, sizeof v);
}
void ExecReadText(Text& out) { out = Text(ReadMessageText()); }
void ExecAddText() {
  Text t = ReadTextOperand();
  // The extra byte sends the terminating zero, by which ReadMessageText finds the end of the text:
  // "abc" takes 4 bytes. Without it the reader would run on into the next field.
  AddMessageBytes(t.Chars(), size_t(t.Length()) + 1);
}
uint8_t ExecReadLogical() {
  uint8_t b;
  ReadMessageBytes(&b, 1);
  // Any nonzero byte counts as true, though ExecAddLogical writes just 0 or 1.
  return b != 0;
}
void ExecAddLogical() {
  uint8_t b = RunLogical() != 0;
  AddMessageBytes(&b, 1);
}
double ExecReadByte() {
  uint8_t b;
  ReadMessageBytes(&b, 1);
  return b;
}
void ExecAddByte() {
  double v = std::nearbyint(RunNumber());
  // The negated comparison also catches a value that is not a number, which would make the cast
  // undefined. So -3 and NaN give 0, 300 gives 255, and 199.7 is rounded to 200 by the line
  // before.
  uint8_t b = !(v >= 0) ? 0 : v > 255 ? 255 : uint8_t(v);
  AddMessageBytes(&b, 1);
}

void ExecNetworkAddress(Text& out) { out = Text(NetworkAddress()); }

constexpr Operand kText[] = {{Kind::Text}};
constexpr Operand kNumber[] = {{Kind::Number}};
constexpr Operand kLogical[] = {{Kind::Logical}};

// Makes two rows with one id: the Number row reads the value, the Command row sets it. K must be a
// literal digit, as it is also a template argument and is pasted into the meaning text. The last
// row has no comma after it; the table supplies that.
#define GAME_VALUE(K)                                                                                          \
  ElementRow{.id = kGameValue0 + K, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecGameValue<K>), \
             .meaning = "game value " #K},                                                                   \
      ElementRow {                                                                                             \
    .id = kGameValue0 + K, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetGameValue<K>),   \
    .operands = kNumber, .meaning = "set game value " #K                                                       \
  }
// Built like GAME_VALUE, but with ids counted from kGameFlag0 and a logical operand.
#define GAME_FLAG(K)                                                                                          \
  ElementRow{.id = kGameFlag0 + K, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecGameFlag<K>), \
             .meaning = "game flag " #K},                                                                   \
      ElementRow {                                                                                            \
    .id = kGameFlag0 + K, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetGameFlag<K>),    \
    .operands = kLogical, .meaning = "set game flag " #K                                                      \
  }

// An id that can be both read and set has two rows, told apart by kind: a value kind for reading,
// Command for setting. The row for sending is the one with a compile function; its fn names
// ExecSendTo, while CompileSend may emit ExecSendAll instead. An executor's return type has to
// agree with the kind of its row.
const ElementRow kNetworkElements[] = {
    {.id = kConnectionNames, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecConnectionNames),
     .meaning = "names of the network connections"},
    {.id = kConnection, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecConnection),
     .meaning = "the selected network connection"},
    {.id = kConnection, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetConnection),
     .operands = kText, .meaning = "select a network connection; empty: drop it"},
    {.id = kGameNames, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecGameNames),
     .meaning = "names of the network games found"},
    {.id = kGame, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecGame),
     .meaning = "the network game this computer is in"},
    {.id = kGame, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetGame), .operands = kText,
     .meaning = "join or create a network game; empty: leave it"},
    {.id = kPlayerNames, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecPlayerNames),
     .meaning = "names of the players of the game"},
    {.id = kPlayer, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecPlayer),
     .meaning = "the own player's name"},
    {.id = kPlayer, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetPlayer), .operands = kText,
     .meaning = "become a player of that name; empty: stop being one"},
    GAME_VALUE(0), GAME_VALUE(1), GAME_VALUE(2), GAME_VALUE(3),
    GAME_VALUE(4), GAME_VALUE(5), GAME_VALUE(6), GAME_VALUE(7),
    GAME_FLAG(0), GAME_FLAG(1), GAME_FLAG(2), GAME_FLAG(3),
    GAME_FLAG(4), GAME_FLAG(5), GAME_FLAG(6), GAME_FLAG(7),
    {.id = kGameHost, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecIsHost),
     .meaning = "this computer hosts the game"},
    {.id = kMaxPlayers, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecMaxPlayers),
     .meaning = "maximum number of players"},
    {.id = kMaxPlayers, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetMaxPlayers),
     .operands = kNumber, .meaning = "set the maximum number of players"},
    {.id = kPlayerNumber, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecPlayerNumber),
     .meaning = "the own player's number, -1 none"},
    {.id = kGameMessage, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecReceive),
     .meaning = "receive the next message: its sender's number, -1 none"},
    {.id = kGameMessage, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSendTo),
     .compile = CompileSend, .meaning = "send the message to player n; to all without an operand"},
    {.id = kMessageNumber, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecReadNumber),
     .meaning = "read a number from the message"},
    {.id = kMessageNumber, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecAddNumber),
     .operands = kNumber, .meaning = "add a number to the message"},
    {.id = kMessageText, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecReadText),
     .meaning = "read a text from the message"},
    {.id = kMessageText, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecAddText),
     .operands = kText, .meaning = "add a text to the message"},
    {.id = kMessageLogical, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecReadLogical),
     .meaning = "read a logical value from the message"},
    {.id = kMessageLogical, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecAddLogical),
     .operands = kLogical, .meaning = "add a logical value to the message"},
    {.id = kMessageByte, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecReadByte),
     .meaning = "read a byte from the message"},
    {.id = kMessageByte, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecAddByte),
     .operands = kNumber, .meaning = "add a byte to the message"},
    {.id = kNetworkAddress, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecNetworkAddress),
     .meaning = "the computer's network address"},
};

}  // namespace

void RegisterNetworkElements() { RegisterElements(kNetworkElements); }

}  // namespace tobik
