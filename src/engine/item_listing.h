// A readable listing of the compiled items: one line per item with its
// executor, param, data and jump.
#pragma once
#include <string>

namespace tobik {

std::string ListItems();

}  // namespace tobik
