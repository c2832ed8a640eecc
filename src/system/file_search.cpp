/*
 * Finds the names in one folder that fit a Windows mask. FindFiles splits the mask, maps its
 * folder through ResolveFileName, and then either looks a plain name up directly or lists the
 * folder and keeps what Matches accepts. Wildcards count only in the last part of the mask. Mask
 * and names are compared as folded code points, so that `?` stands for a whole character and not
 * for one UTF-8 byte.
 */
#include "system/file_search.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/languages.h"
#include "platform/platform_file_system.h"
#include "system/file_names.h"

namespace tobik {

namespace {

std::u32string Folded(std::string_view utf8) {
  std::u32string s = DecodeUtf8(utf8);
  for (char32_t& c : s) c = FoldNameChar(c);
  return s;
}

// Backtracks only to the last star: each star can take over everything the
// one before it took, so earlier stars never need to grow.
bool Matches(const std::u32string& mask, const std::u32string& name) {
  // With "*AB" and "AAB" the star first takes nothing, A fits, and B fails on the second A; the
  // star then takes one character, and matching resumes behind it with "AB".
  size_t m = 0, n = 0, star = std::u32string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == U'*') {
      star = m++;
      starName = n;
    } else if (star != std::u32string::npos) {
      m = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  // Once the name is used up only stars may be left over: "A*" matches "A", "A?" does not.
  return m == mask.size();
}

}  // namespace

void SplitFolder(std::string_view name, std::string_view& folder, std::string_view& last) {
  // The folder keeps its separator or colon, so "C:X.TXT" gives "C:" and "X.TXT". Both results are
  // views into `name` and must not outlive it.
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos && name.size() >= 2 && name[1] == ':') cut = 1;
  folder = cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1);
  last = cut == std::string_view::npos ? name : name.substr(cut + 1);
}

bool HasWildcards(std::string_view mask) { return mask.find_first_of("*?") != std::string_view::npos; }

bool MaskMatches(std::string_view mask, std::string_view name) {
  if (name.empty()) return false;
  // Matched character by character, this mask would miss names without a full stop, such as
  // "README".
  if (mask == "*.*") return true;
  return Matches(Folded(mask), Folded(name));
}

bool FindFiles(const Text& mask, FoundFiles& found) {
  found.names.clear();
  std::string_view folder, last;
  SplitFolder(mask.View(), folder, last);
  found.folder = folder.empty() ? "." : ResolveFileName(Text(folder));
  if (found.folder.empty()) return false;
  std::string lastUtf8 = NameToUtf8(last, Language.currentCodePage);
  // A mask that ends in its folder has nothing to match, so only the folder's readability is
  // reported and the names stay empty.
  if (lastUtf8.empty()) return PlatformCanList(found.folder);
  if (!HasWildcards(lastUtf8)) {
    // The name as the mapping finds it, matched without regard to case.
    std::string path = ResolveFileName(mask);
    FileFacts facts;
    if (!path.empty() && PlatformFileFacts(path, facts)) {
      size_t slash = path.find_last_of('/');
      // Taken from the path found, which may be spelled in another case than the mask.
      found.names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
      return true;
    }
    return PlatformCanList(found.folder);
  }
  std::vector<std::string> names;
  if (!PlatformListDirectory(found.folder, names)) return false;
  std::u32string foldedMask = Folded(lastUtf8);
  std::vector<std::pair<std::u32string, std::string>> matched;
  for (const std::string& n : names) {
    std::u32string folded = Folded(n);
    if (lastUtf8 == "*.*" || Matches(foldedMask, folded)) matched.emplace_back(std::move(folded), n);
  }
  // Pairs compare by folded name first and by the real spelling second, so names that differ only
  // in case also keep a fixed order.
  std::sort(matched.begin(), matched.end());
  for (auto& m : matched) found.names.push_back(std::move(m.second));
  return true;
}

}  // namespace tobik
