/*
 * Turns packets into bytes and back, number by number from the low byte up, so the result does not
 * depend on the machine's byte order. A failed read leaves the reader bad for good, which lets
 * callers read a run of fields and check Ok once at the end. Head comes first, as it moves past
 * the common fields.
 */
#include "net/net_packets.h"

#include <cstring>

#include "platform/platform_net.h"

namespace tobik {

PacketWriter::PacketWriter(PacketType type, const NetGuid& app) {
  Raw(kNetMagic, sizeof kNetMagic);
  U8(kNetProtocolVersion);
  Guid(app);
  U8(uint8_t(type));
}

void PacketWriter::U16(uint16_t v) {
  U8(uint8_t(v));
  U8(uint8_t(v >> 8));
}

void PacketWriter::U32(uint32_t v) {
  // 0x12345678 goes out as 78 56 34 12.
  U16(uint16_t(v));
  U16(uint16_t(v >> 16));
}

void PacketWriter::Name(const std::string& name) {
  size_t n = name.size() < kNetMaxName ? name.size() : kNetMaxName;
  U8(uint8_t(n));
  Raw(reinterpret_cast<const uint8_t*>(name.data()), n);
}

bool PacketReader::Take(size_t n) {
  // Written as a subtraction so that a large n cannot overflow; pos_ never passes size_.
  if (!ok_ || n > size_ - pos_) {
    ok_ = false;
    return false;
  }
  return true;
}

bool PacketReader::Head(const NetGuid& app, PacketType& type) {
  if (!Take(sizeof kNetMagic) || std::memcmp(data_, kNetMagic, sizeof kNetMagic) != 0) return Fail(), false;
  pos_ += sizeof kNetMagic;
  if (U8() != kNetProtocolVersion) return Fail(), false;
  if (Guid() != app) return Fail(), false;
  type = PacketType(U8());
  return ok_;
}

uint8_t PacketReader::U8() {
  if (!Take(1)) return 0;
  return data_[pos_++];
}

uint16_t PacketReader::U16() {
  uint16_t lo = U8();
  return uint16_t(lo | U8() << 8);
}

uint32_t PacketReader::U32() {
  uint32_t lo = U16();
  return lo | uint32_t(U16()) << 16;
}

NetGuid PacketReader::Guid() {
  NetGuid g{};
  if (!Take(g.size())) return g;
  std::memcpy(g.data(), data_ + pos_, g.size());
  pos_ += g.size();
  return g;
}

std::string PacketReader::Name() {
  size_t n = U8();
  if (!Take(n)) return {};
  std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  if (s.find('\0') != std::string::npos) Fail();
  return ok_ ? s : std::string();
}

const uint8_t* PacketReader::Rest(size_t& size) {
  // Gives size 0 on a bad reader. The pointer goes into the caller's packet and lives no longer
  // than it.
  size = Left();
  const uint8_t* p = data_ + pos_;
  pos_ = size_;
  return p;
}

}  // namespace tobik
