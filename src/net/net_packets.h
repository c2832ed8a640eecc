// The packets runtimes exchange for network games: a common head (marker,
// protocol version, application identifier, type) and a reader that checks
// every size before it takes a byte. All numbers little-endian.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

constexpr uint8_t kNetProtocolVersion = 1;
using NetGuid = std::array<uint8_t, 16>;

enum class PacketType : uint8_t {
  Query = 1,   // datagram: which sessions are there?
  Answer,      // datagram: a session, its name and description
  Join,        // to the host: take me in (or take me back after a migration)
  Welcome,     // from the host: your member number, then the session state
  Refuse,      // from the host: no such session
  State,       // from the host: description, members and players
  PlayerSet,   // to the host: create or change one of my players
  PlayerDrop,  // to the host: destroy one of my players
  Game,        // a game message, to the host and relayed by it
  Leaving,     // from the host: it is going
};

// Names longer than this are cut (texts of any length stay local).
constexpr size_t kNetMaxName = 255;
// A query is padded to this size so that an answer is never much larger
// than the query that asked for it.
constexpr size_t kNetQuerySize = 128;

class PacketWriter {
 public:
  PacketWriter(PacketType type, const NetGuid& app);
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void Raw(const uint8_t* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
  void Guid(const NetGuid& g) { Raw(g.data(), g.size()); }
  void Name(const std::string& name);  // one byte of length, then the bytes
  void PadTo(size_t size) {
    if (bytes_.size() < size) bytes_.resize(size, 0);
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Every read past the end, and every value a check refuses, marks the
// reader bad; a bad reader gives zeros and the packet is dropped.
class PacketReader {
 public:
  PacketReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The head: false when it is not for this protocol version and
  // application.
  bool Head(const NetGuid& app, PacketType& type);
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  NetGuid Guid();
  std::string Name();  // no zero bytes: a name is a text of the program
  const uint8_t* Rest(size_t& size);  // the bytes left, all taken
  size_t Left() const { return ok_ ? size_ - pos_ : 0; }
  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }

 private:
  bool Take(size_t n);
  const uint8_t* data_;
  size_t size_, pos_ = 0;
  bool ok_ = true;
};

}  // namespace tobik
