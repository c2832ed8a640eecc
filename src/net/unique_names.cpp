/*
 * Cleans names up, numbers duplicates and joins the results into text.
 */
#include "net/unique_names.h"

#include <algorithm>

namespace tobik {

std::string UniqueName(std::string name, const std::vector<std::string>& taken) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || (name.back() >= '0' && name.back() <= '9')))
    name.pop_back();
  if (name.empty()) name = "#";
  // With "Game" and "Game 2" taken, "Game 7" is cut to "Game", fails twice and comes back as "Game
  // 3".
  std::string candidate = name;
  for (int k = 2; std::find(taken.begin(), taken.end(), candidate) != taken.end(); ++k)
    candidate = name + " " + std::to_string(k);
  return candidate;
}

std::string TrimmedName(std::string_view name) {
  // The cast keeps bytes from 128 up, which a signed char would make negative.
  size_t a = 0, b = name.size();
  while (a < b && uint8_t(name[a]) <= 32) ++a;
  while (b > a && uint8_t(name[b - 1]) <= 32) --b;
  return std::string(name.substr(a, b - a));
}

std::string NameListText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + "\r\n";
  return text;
}

}  // namespace tobik
