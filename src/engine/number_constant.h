// The value of a number constant: its digit elements, else its name text.
#pragma once
#include <string>
#include <vector>

#include "engine/item_info.h"
#include "program/prog_item.h"

namespace tobik {

// The text a number constant stands for ("-" already turned into "-1").
// False when the item's name index lies outside the text table.
bool NumberConstantText(const std::vector<ProgItem>& tree, const std::vector<ItemInfo>& info, int32_t index,
                        std::string& text);
bool NumberConstantValue(const std::vector<ProgItem>& tree, const std::vector<ItemInfo>& info, int32_t index,
                         double& value);

}  // namespace tobik
