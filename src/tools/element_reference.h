// The element reference, made from the element list and the registry rows:
// id, name, kind, operands with their defaults, meaning. `tobik elements`
// prints it and docs/elements.md is this text as a table.
#pragma once
#include <string>
#include <string_view>

namespace tobik {

// One line per row of every element whose name or meaning holds `word`
// (any case), or whose id it is (N or eN); every element for "". Empty
// when nothing matches.
std::string ElementReference(std::string_view word);
// The whole reference as a Markdown document.
std::string ElementReferenceMarkdown();

}  // namespace tobik
