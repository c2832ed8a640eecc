// Tables and values fixed at start-up.
#pragma once
#include <cstdint>

namespace tobik {

constexpr int kFactorialEntries = 172;
extern double FactorialTable[kFactorialEntries];
extern uint32_t RandomSeed;

void BuildFactorialTable();
// seed = (2567 minute + 137 second + millisecond) * 486875 - day * 1331825386, mod 2^32
uint32_t SeedFromTime(uint32_t minute, uint32_t second, uint32_t millisecond, uint32_t day);

}  // namespace tobik
