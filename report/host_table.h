#pragma once
// The hosts read by the extraction patterns, numbered without regard to
// case: what the indexes of hosts_inside.h and service_index.h are over.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr std::uint32_t NO_HOST = UINT32_MAX;

struct HostTable {
  std::vector<std::string_view> names;  // the first spelling met
  // By keyed_folded_hash of the name (common/keyed_hash.h), which the page
  // cannot steer: names that hash alike are the same name but for case.
  std::unordered_multimap<std::uint64_t, std::uint32_t> by_hash;
  std::vector<bool> has_length;  // has_length[n]: some host is n characters long

  // The number of the host spelled text without regard to case, or NO_HOST;
  // hash is keyed_folded_hash(text).
  std::uint32_t find(std::string_view text, std::uint64_t hash) const;
  // The host's number, new or known.
  std::uint32_t insert(std::string_view text);
};
