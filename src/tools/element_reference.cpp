/*
 * Builds the list of language elements for people to read, as plain text lines or as a Markdown
 * table. AllEntries merges the element name list with the registry rows by id into flat Entry
 * values, and both public functions print from that list, so they agree in rows and order. The
 * plain form filters the entries through Matches; the table takes them unfiltered. Nothing is kept
 * between calls, so each call collects the entries again.
 */
#include "tools/element_reference.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include "engine/element_ids.h"
#include "engine/element_names.h"
#include "engine/element_registry.h"
#include "engine/value_kinds.h"

namespace tobik {

namespace {

// One output row. An element with several registry rows gives several entries that share id and
// name.
struct Entry {
  int32_t id;
  std::string name, kind, operands, meaning;
};

// Whole values print without a fraction, so 55.0 gives "55". The 1e15 bound keeps the cast to
// int64_t in range; the rest, infinity and NaN included, go through 17 significant digits, enough
// to read the same double back.
std::string NumberText(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(int64_t(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string DefaultOf(const Operand& op) {
  switch (op.kind) {
    case Kind::Number: return NumberText(op.fallback);
    case Kind::Logical: return op.fallback != 0 ? "true" : "false";
    case Kind::Command: return "nothing";
    default: return "empty";
  }
}

std::string OperandText(const Operand& op) {
  std::string s = KindName(op.kind);
  // A role of 0 adds no "in ROLE" part.
  if (op.role) s += " in " + ElementClassName(op.role);
  return s + " = " + DefaultOf(op);
}

std::string OperandsOf(const ElementRow& row) {
  std::string s;
  auto add = [&](const std::string& part) { s += (s.empty() ? "" : ", ") + part; };
  switch (row.shape) {
    case Shape::Plain: return "";
    case Shape::Constant: return "constant " + NumberText(row.value);
    case Shape::Operand: return std::string(KindName(row.operands[0].kind)) + " (needed)";
    case Shape::Nary: return "any number of " + std::string(KindName(row.operands[0].kind));
    case Shape::Custom: return "see meaning";
    // Operand 0 is the variable itself, shown as `$` and its kind without a default, so the loop
    // starts at 1.
    case Shape::Reference:
      add("$" + std::string(KindName(row.operands[0].kind)));
      for (size_t k = 1; k < row.operands.size(); ++k) add(OperandText(row.operands[k]));
      return s;
    case Shape::RolesOrPositional:
    case Shape::Roles:
    case Shape::Positional:
      for (const Operand& op : row.operands) add(OperandText(op));
      return s;
  }
  return s;
}

std::vector<Entry> AllEntries() {
  std::map<int32_t, const char*> names;
  for (const NamedElement& e : ElementList()) names[e.id] = e.name;
  // emplace leaves an existing key alone, so names from the list survive and just the unlisted ids
  // get null, shown as "eN" below. The map also puts the entries in ascending id order.
  for (int32_t id : RegisteredElementIds()) names.emplace(id, nullptr);
  std::vector<Entry> entries;
  for (const auto& [id, name] : names) {
    std::string shown = name ? name : "e" + std::to_string(id);
    std::vector<const ElementRow*> rows = ElementRowsOf(id);
    if (rows.empty()) {
      entries.push_back({id, shown, "part", "", "a part of the element above it in the tree (a role or a digit)"});
      continue;
    }
    for (const ElementRow* row : rows) entries.push_back({id, shown, KindName(row->kind), OperandsOf(*row), row->meaning});
  }
  return entries;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(uint8_t(c)));
  return out;
}

bool Matches(const Entry& e, std::string_view word) {
  if (word.empty()) return true;
  std::string w = Lower(word);
  // "E12" and "12" both end up as "12". The size test keeps a lone "e" a text search.
  std::string digits = w.size() > 1 && w[0] == 'e' ? w.substr(1) : w;
  // A word of digits is compared with the id alone, as text: "12" finds neither 120 nor a meaning
  // that contains 12.
  if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
    return std::to_string(e.id) == digits;
  return Lower(e.name).find(w) != std::string::npos || Lower(e.meaning).find(w) != std::string::npos;
}

}  // namespace

std::string ElementReference(std::string_view word) {
  std::string out;
  for (const Entry& e : AllEntries()) {
    if (!Matches(e, word)) continue;
    char head[64];
    // The widths are minimums: a longer name pushes the later columns right, and the head is cut
    // at 63 characters.
    std::snprintf(head, sizeof head, "%5d  %-24s %-8s ", int(e.id), e.name.c_str(), e.kind.c_str());
    out += head;
    if (!e.operands.empty()) out += "(" + e.operands + ") ";
    out += e.meaning + "\n";
  }
  return out;
}

std::string ElementReferenceMarkdown() {
  std::string out =
      "# Elements\n\n"
      "Every element the runtime knows, made from its element table by `tobik elements --markdown`\n"
      "(`tobik elements WORD` searches it). One row per kind an element has: `command` rows are\n"
      "commands, the others are values of that kind. Operands are the children of the element's\n"
      "line in order, each with the default taken when it is left out; `in ROLE` means the\n"
      "operand goes under a line `ROLE`. Any element can also be written `eN` with its id N.\n\n"
      "| id | name | kind | operands | meaning |\n|---|---|---|---|---|\n";
  // A bare bar would end the table cell, so "a|b" is written as "a\|b".
  auto cell = [](std::string s) {
    std::string o;
    for (char c : s) o += c == '|' ? std::string("\\|") : std::string(1, c);
    return o;
  };
  for (const Entry& e : AllEntries())
    out += "| " + std::to_string(e.id) + " | `" + cell(e.name) + "` | " + e.kind + " | " + cell(e.operands) + " | " +
           cell(e.meaning) + " |\n";
  return out;
}

}  // namespace tobik
