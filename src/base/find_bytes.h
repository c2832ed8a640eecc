// Finding a run of bytes in another: the first position, as
// std::string_view::find gives it, without its slowness when the first
// byte of the needle is frequent in the haystack.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik {

// The first position of `needle` (m bytes) in `hay` (n bytes); 0 for an
// empty needle, -1 when there is none. Zero bytes are ordinary bytes.
int64_t FindBytes(const char* hay, size_t n, const char* needle, size_t m);

}  // namespace tobik
