// Media records of program files as the text form makes and shows them:
// icons, maps, pictures and sprites from pixels and back, and checks that
// raw record bytes frame exactly one record of their section.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

// Pixels here are palette indices with the top row first, as image files
// have them; records hold the bottom row first.
std::vector<uint8_t> IconRecord(const uint8_t* pixels);  // 32 x 32
std::vector<uint8_t> PictureRecord(int32_t width, int32_t height, const uint8_t* pixels);
std::vector<uint8_t> MapRecord(int32_t width, int32_t height, uint32_t icon, uint32_t parameter);

struct SpriteLook {
  uint32_t phases = 1, directions = 1, restPhases = 1, delay = 55, level = 1000;
  double steps = 8;
  int32_t width = 32, height = 32;  // of every frame
};
// Frames from a sheet: phases across, directions down.
std::vector<uint8_t> SpriteRecord(const SpriteLook& look, const uint8_t* sheet);

std::vector<uint8_t> SoundRecord(int32_t rate, int32_t formatTag, int32_t channels, int32_t bits,
                                 const std::vector<uint8_t>& block);
std::vector<uint8_t> MusicRecord(const uint8_t* bytes, size_t size);

// The record that stands for "no value" in a media section.
std::vector<uint8_t> EmptyMediaRecord(int section);

// True when `bytes` are one whole record of `section`; else the reason.
bool IsOneRecord(int section, const std::vector<uint8_t>& bytes, std::string& error);

// Pixels of records (top row first), for showing them; false when the
// record is not one the text form can show as an image.
bool IconPixels(const uint8_t* record, size_t size, std::vector<uint8_t>& pixels);
bool PicturePixels(const uint8_t* record, size_t size, int32_t& width, int32_t& height,
                   std::vector<uint8_t>& pixels);
bool SpriteSheet(const uint8_t* record, size_t size, SpriteLook& look, std::vector<uint8_t>& sheet);
// A map whose squares all hold one icon with parameter 0.
bool UniformMap(const uint8_t* record, size_t size, int32_t& width, int32_t& height, uint32_t& icon);

std::string EncodeBase64(const std::vector<uint8_t>& bytes);
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes);

}  // namespace tobik
