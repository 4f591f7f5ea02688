#include "report/hosts_inside.h"

#include <algorithm>
#include <string>

#include "common/keyed_hash.h"
#include "common/match_automaton.h"
#include "common/suffix_automaton.h"
#include "common/text_search.h"

using std::string_view;

namespace {

// Every window of every DOWN or UNREACHABLE name looked up among the hosts of
// its length, one length at a time: the fastest way while the hosts have
// few short lengths, as on the server's pages, but each window costs a hash
// of its length.
void mark_inside_by_windows(const HostTable& hosts, const std::vector<string_view>& down_hosts,
                            std::vector<bool>& inside, StopFlag stop = nullptr) {
  std::vector<std::string> folded;
  folded.reserve(down_hosts.size());
  std::size_t longest = 0;
  for (const string_view down : down_hosts) {
    std::string& text = folded.emplace_back(down);
    for (char& c : text) c = static_cast<char>(fold_ascii(c));
    longest = std::max(longest, down.size());
  }
  std::size_t steps = 0;
  for (std::size_t length = 1; length < hosts.has_length.size() && length <= longest; ++length) {
    if (!hosts.has_length[length]) continue;
    if (stop_asked(stop)) return;
    for (const string_view down : folded) {
      for (std::size_t start = 0; start + length <= down.size(); ++start) {
        if (++steps % STOP_CHECK_STEPS == 0 && stop_asked(stop)) return;
        const string_view window = down.substr(start, length);
        const std::uint32_t id = hosts.find(window, keyed_hash(window));
        if (id != NO_HOST) inside[id] = true;
      }
    }
  }
}

// One automaton over the host names no longer than the longest DOWN or
// UNREACHABLE name (no longer one can lie inside), run once over every such
// name: the cost is the names' lengths, whatever their number.
void mark_inside_by_automaton(const HostTable& hosts, const std::vector<string_view>& down_hosts,
                              std::vector<bool>& inside, StopFlag stop = nullptr) {
  std::size_t longest = 0;
  for (const string_view down : down_hosts) longest = std::max(longest, down.size());
  std::vector<string_view> patterns;
  std::vector<std::uint32_t> host_of;  // per pattern
  for (std::uint32_t h = 0; h < hosts.names.size(); ++h)
    if (hosts.names[h].size() <= longest) {
      patterns.push_back(hosts.names[h]);
      host_of.push_back(h);
    }
  const MatchAutomaton automaton = build_match_automaton(patterns, stop);
  std::vector<std::uint32_t> named(patterns.size(), NO_PATTERN);
  std::vector<std::uint32_t> found;
  for (const string_view down : down_hosts) {
    if (stop_asked(stop)) return;
    find_patterns(automaton, down, named, 0, found, stop);
    for (const std::uint32_t pattern : found) inside[host_of[pattern]] = true;
    found.clear();
  }
}

// Each host walked through the suffix automaton of the DOWN and UNREACHABLE
// names: at most a step per byte of the hosts, after building over the DOWN
// names' bytes times their alphabet.
void mark_inside_by_suffixes(const HostTable& hosts, const std::vector<string_view>& down_hosts,
                             std::vector<bool>& inside, StopFlag stop = nullptr) {
  const SuffixAutomaton automaton = build_suffix_automaton(down_hosts, stop);
  for (std::uint32_t h = 0; h < hosts.names.size(); ++h) {
    if (h % STOP_CHECK_STEPS == 0 && stop_asked(stop)) return;
    if (inside_any(automaton, hosts.names[h])) inside[h] = true;
  }
}

// What each way costs, in about a nanosecond each on the largest pages: a
// window is a keyed hash of its bytes and a table look-up; the automaton
// over the hosts costs a step per byte of every host that may lie inside
// and of every DOWN name, but its building touches memory all over; the
// suffix automaton costs a step per host byte, and its building (a few
// states and cells per DOWN byte, met in no order) and the clearing of its
// table of the DOWN names' length times their alphabet.
constexpr std::size_t WINDOW_COST = 25, WINDOW_BYTE_COST = 2;
constexpr std::size_t AUTOMATON_BYTE_COST = 20;
constexpr std::size_t SUFFIX_HOST_BYTE_COST = 3, SUFFIX_DOWN_BYTE_COST = 100, SUFFIX_CELLS_PER_COST = 2;
// The suffix automaton's table is kept under 8 MB.
constexpr std::size_t SUFFIX_CELL_LIMIT = std::size_t{2} << 20;

enum class InsideWay { WINDOWS, AUTOMATON, SUFFIXES };

// The way that costs least for these names. The windows are summed per host
// length L: the windows of the DOWN names at least L long, (their bytes) -
// (L - 1) * (their number), swept with L upwards, until they cost more than
// the cheaper automaton.
InsideWay cheapest_way(const HostTable& hosts, const std::vector<string_view>& down_hosts) {
  std::vector<std::size_t> down_lengths;
  down_lengths.reserve(down_hosts.size());
  std::size_t down_bytes = 0;
  for (const string_view down : down_hosts) {
    down_lengths.push_back(down.size());
    down_bytes += down.size();
  }
  std::sort(down_lengths.begin(), down_lengths.end());
  const std::size_t longest = down_lengths.back();
  std::size_t host_bytes = 0;
  for (const string_view name : hosts.names)
    if (name.size() <= longest) host_bytes += name.size();
  const std::size_t automaton = AUTOMATON_BYTE_COST * (host_bytes + down_bytes);
  const std::size_t cells = suffix_automaton_cells(down_hosts);
  const std::size_t suffixes = cells > SUFFIX_CELL_LIMIT ? SIZE_MAX
                                                         : SUFFIX_HOST_BYTE_COST * host_bytes +
                                                               SUFFIX_DOWN_BYTE_COST * down_bytes +
                                                               cells / SUFFIX_CELLS_PER_COST;
  const std::size_t other = std::min(automaton, suffixes);
  const InsideWay other_way = suffixes < automaton ? InsideWay::SUFFIXES : InsideWay::AUTOMATON;
  std::size_t windows_cost = 0, shorter = 0, shorter_bytes = 0;
  for (std::size_t length = 1; length < hosts.has_length.size() && length <= longest; ++length) {
    while (shorter < down_lengths.size() && down_lengths[shorter] < length) shorter_bytes += down_lengths[shorter++];
    if (!hosts.has_length[length]) continue;
    const std::size_t windows = (down_bytes - shorter_bytes) - (length - 1) * (down_lengths.size() - shorter);
    windows_cost += windows * (WINDOW_COST + WINDOW_BYTE_COST * length);
    if (windows_cost > other) return other_way;
  }
  return InsideWay::WINDOWS;
}

// The empty name lies inside every name.
std::vector<bool> none_inside_but_empty(const HostTable& hosts) {
  std::vector<bool> inside(hosts.names.size(), false);
  if (const std::uint32_t id = hosts.find({}, keyed_folded_hash({})); id != NO_HOST) inside[id] = true;
  return inside;
}

}  // namespace

std::vector<bool> hosts_inside_by_windows(const HostTable& hosts, const std::vector<string_view>& down_hosts) {
  if (down_hosts.empty()) return std::vector<bool>(hosts.names.size(), false);
  std::vector<bool> inside = none_inside_but_empty(hosts);
  mark_inside_by_windows(hosts, down_hosts, inside);
  return inside;
}

std::vector<bool> hosts_inside_by_automaton(const HostTable& hosts, const std::vector<string_view>& down_hosts) {
  if (down_hosts.empty()) return std::vector<bool>(hosts.names.size(), false);
  std::vector<bool> inside = none_inside_but_empty(hosts);
  mark_inside_by_automaton(hosts, down_hosts, inside);
  return inside;
}

std::vector<bool> hosts_inside_by_suffixes(const HostTable& hosts, const std::vector<string_view>& down_hosts) {
  if (down_hosts.empty()) return std::vector<bool>(hosts.names.size(), false);
  std::vector<bool> inside = none_inside_but_empty(hosts);
  mark_inside_by_suffixes(hosts, down_hosts, inside);
  return inside;
}

// For each host, whether its name lies inside a DOWN or UNREACHABLE host's
// name, by whichever way costs least for the page; none depends on what
// the names hash to, so no page costs more than the cheaper automaton.
std::vector<bool> hosts_inside(const HostTable& hosts, const std::vector<string_view>& down_hosts, StopFlag stop) {
  if (down_hosts.empty() || hosts.names.empty()) return std::vector<bool>(hosts.names.size(), false);
  std::vector<bool> inside = none_inside_but_empty(hosts);
  switch (cheapest_way(hosts, down_hosts)) {
    case InsideWay::WINDOWS: mark_inside_by_windows(hosts, down_hosts, inside, stop); break;
    case InsideWay::AUTOMATON: mark_inside_by_automaton(hosts, down_hosts, inside, stop); break;
    case InsideWay::SUFFIXES: mark_inside_by_suffixes(hosts, down_hosts, inside, stop); break;
  }
  return inside;
}
