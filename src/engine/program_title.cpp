#include <algorithm>

#include "engine/compiler.h"

namespace tobik {

// The name of the last function declared at the top of the globals: the
// main function, whose name the program gives as its title.
int32_t LoadedProgram::TitleTextNumber() {
  const auto& tree = Tree(kSecGlobal);
  const auto& infos = Info(kSecGlobal);
  int32_t title = -1;
  for (size_t i = 0; i < tree.size() && i < infos.size(); i += size_t(std::max(infos[i].subtreeSize, 1)))
    if (tree[i].dataSection == kSecLocal) title = tree[i].name;
  return title;
}

}  // namespace tobik
