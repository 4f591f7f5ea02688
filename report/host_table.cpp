#include "report/host_table.h"

#include "common/keyed_hash.h"
#include "common/text_search.h"

using std::string_view;

std::uint32_t HostTable::find(string_view text, std::uint64_t hash) const {
  const auto [first, last] = by_hash.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (equal_ignoring_case(names[it->second], text)) return it->second;
  return NO_HOST;
}

std::uint32_t HostTable::insert(string_view text) {
  const std::uint64_t hash = keyed_folded_hash(text);
  if (const std::uint32_t found = find(text, hash); found != NO_HOST) return found;
  const auto id = static_cast<std::uint32_t>(names.size());
  names.push_back(text);
  by_hash.emplace(hash, id);
  if (has_length.size() <= text.size()) has_length.resize(text.size() + 1, false);
  has_length[text.size()] = true;
  return id;
}
