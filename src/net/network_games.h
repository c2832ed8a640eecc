// Network games as the program sees them: the connection list, the game
// list, the game this computer is in with its values and flags, the player
// table with the own player, and the messages being built and read. Lists
// are refreshed on demand, limited by countdowns in ticks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/game_sessions.h"

namespace tobik {

constexpr int32_t kMaxPlayerNumber = 1024;
// The largest message a program builds; data added beyond it is dropped.
constexpr size_t kMaxGameMessage = 1u << 20;

struct PlayerSlot {
  bool used = false;
  uint32_t id = 0;
  std::string name;
};

struct NetworkState {
  std::vector<std::string> connectionNames;
  int32_t connection = -1;
  int32_t connectionCountdown = 0;

  std::vector<std::string> gameNames;
  std::vector<FoundSession> games;
  int32_t gameCountdown = 0;
  std::string currentGame;
  SessionDescription description;  // the local copy
  int32_t descriptionCountdown = 37;

  std::vector<PlayerSlot> table;  // by player number
  std::vector<std::string> playerNames;
  int32_t playerCountdown = 0;
  std::string ownName;
  int32_t ownNumber = -1;
  uint32_t ownId = 0;
  bool ownExists = false;

  std::vector<uint8_t> out = {0, 0};
  std::vector<uint8_t> in;
  size_t readPos = 0;

  std::string address;
  int32_t addressCountdown = 0;
};
extern NetworkState Network;

struct NetworkOptions {
  uint16_t port = 47624;
  std::vector<std::string> hosts;  // HOST[:PORT] from --net-host
};
extern NetworkOptions NetOptions;

// The application identifier from the main window's title.
NetGuid ApplicationId();

std::string ConnectionNamesText();
std::string ConnectionName();
void SelectConnection(std::string_view name);
std::string GameNamesText();
void SetGame(std::string_view name);
std::string PlayerNamesText();
void SetOwnPlayer(std::string_view name);
int32_t GameValue(int k);
void SetGameValue(int k, double v);
bool GameFlag(int k);
void SetGameFlag(int k, bool on);
bool IsHost();
double MaxPlayers();
void SetMaxPlayers(double v);

void AddMessageBytes(const void* data, size_t size);
void SendMessage(bool toPlayer, double player);
int32_t ReceiveMessage();
// Reads up to `size` bytes; those past the end of the message are 0.
void ReadMessageBytes(void* out, size_t size);
std::string ReadMessageText();

std::string NetworkAddress();

void NetworkTick();
void ShutDownNetwork();
void ResetNetwork();

}  // namespace tobik
