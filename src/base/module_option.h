// A command-line option of `tobik run` that belongs to a module; each
// module keeps its own in its folder and the module table lists them.
#pragma once
#include <string>
#include <string_view>

namespace tobik {

struct ModuleOption {
  const char* name;      // "--serial"
  const char* argument;  // "COMn=DEVICE"; null for a flag
  const char* help;      // one line for the usage
  // False with a one-line reason when the value is not usable.
  bool (*set)(std::string_view value, std::string& error);
};

}  // namespace tobik
