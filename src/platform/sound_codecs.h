// The wave formats a WAV file may hold besides PCM and MPEG audio (A-law,
// mu-law, IMA and Microsoft ADPCM, GSM 6.10, float, the extensible
// format), decoded by the system's codec library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tobik {

// The samples of a WAV file in memory as 16-bit PCM, interleaved, at the
// file's rate and channel count; false when the library cannot decode it.
// Stops before `maxSamples`.
bool DecodeWaveFile(const uint8_t* wav, size_t size, size_t maxSamples, std::vector<int16_t>& samples,
                    int32_t& rate, int32_t& channels);

}  // namespace tobik
