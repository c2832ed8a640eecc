// Collation through ICU, bound when a program first compares texts by
// order: a run that never does so does not map ICU (nor the C++ library it
// needs), which keeps start-up short.
#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/common/lazy_library.h"
#include "platform/platform_collation.h"

namespace tobik {

namespace {

#define TOBIK_ICU_FUNCTIONS(X) X(ucol_open) X(ucol_strcoll)
struct IcuApi {
  TOBIK_ICU_FUNCTIONS(TOBIK_LAZY_POINTER)
};

const IcuApi* Icu() {
  static const std::string library = "libicui18n.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM);
  return BindLazily<IcuApi>({library.c_str()}, [](IcuApi& api, LazyBinder& binder) {
    TOBIK_ICU_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

// One collator per language, opened on first use; null where ICU has none.
UCollator* CollatorOf(const char* tag) {
  // Kept to the end of the process (a destroyed table would leave the
  // collators unreachable at exit).
  static auto& collators = *new std::map<std::string, UCollator*>();
  auto found = collators.find(tag);
  if (found != collators.end()) return found->second;
  UCollator* c = nullptr;
  if (const IcuApi* icu = Icu()) {
    UErrorCode status = U_ZERO_ERROR;
    c = icu->ucol_open(tag, &status);
    if (U_FAILURE(status)) c = nullptr;
  }
  collators[tag] = c;
  return c;
}

}  // namespace

bool PlatformCollate(const char* tag, const char16_t* a, size_t na, const char16_t* b, size_t nb, int& order) {
  UCollator* c = CollatorOf(tag);
  if (!c || na > INT32_MAX || nb > INT32_MAX) return false;
  order = Icu()->ucol_strcoll(c, reinterpret_cast<const UChar*>(a), int32_t(na), reinterpret_cast<const UChar*>(b),
                              int32_t(nb));
  return true;
}

}  // namespace tobik
