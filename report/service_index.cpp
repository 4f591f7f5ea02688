#include "report/service_index.h"

#include <string>
#include <string_view>

#include "common/keyed_hash.h"
#include "common/match_automaton.h"
#include "common/text_search.h"

using std::string_view;

namespace {

constexpr string_view KEY_START = "value='";
constexpr string_view KEY_END = "'/>";

// Lines holding more (key start, key end) pairs than this go through the
// automaton over all keys. The server's lines hold two or three of each; a
// pair costs a hash of its window, so the budget keeps a line to a few
// passes over it.
constexpr std::size_t PAIR_BUDGET = 16;

// The automaton over every host's key, kept in keys (which the automaton's
// patterns point into).
MatchAutomaton key_automaton(const HostTable& hosts, std::string& keys, StopFlag stop) {
  std::size_t length = 0;
  for (const string_view name : hosts.names) length += KEY_START.size() + name.size() + KEY_END.size();
  keys.reserve(length);
  std::vector<std::size_t> ends;
  for (const string_view name : hosts.names) {
    keys.append(KEY_START).append(name).append(KEY_END);
    ends.push_back(keys.size());
  }
  std::vector<string_view> views;
  for (std::size_t h = 0, begin = 0; h < ends.size(); begin = ends[h++])
    views.push_back(string_view(keys).substr(begin, ends[h] - begin));
  return build_match_automaton(views, stop);
}

// Where a key may start (right after a "value='") and end (at a "'/>") in
// the line, both anchored at a quote.
void find_key_places(string_view text, std::vector<std::size_t>& value_starts, std::vector<std::size_t>& key_ends) {
  value_starts.clear();
  key_ends.clear();
  for (std::size_t quote = text.find('\''); quote != string_view::npos; quote = text.find('\'', quote + 1)) {
    if (quote >= KEY_START.size() - 1 &&
        equal_ignoring_case(text.substr(quote + 1 - KEY_START.size(), KEY_START.size()), KEY_START))
      value_starts.push_back(quote + 1);
    if (text.compare(quote, KEY_END.size(), KEY_END) == 0) key_ends.push_back(quote);
  }
}

}  // namespace

// A key "value='<host>'/>" can only start right after a "value='" of the
// line and end at one of its "'/>", both anchored at a quote. Where a line
// has few such places, only the pairs of them whose distance is a host's
// length are looked up; a line with more (a hostile one) is read through
// one automaton over all keys, so no line costs more than a few passes.
ServiceIndex index_service_lines(const std::vector<ProblemLine>& lines, const std::vector<bool>& read,
                                 const HostTable& hosts, StopFlag stop) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> filed;  // (host, line), in line order
  std::vector<std::uint32_t> last_line(hosts.names.size(), NO_HOST);
  // Built only if some line is too tangled for the pairs.
  std::string keys;
  MatchAutomaton by_key;
  std::vector<std::uint32_t> found;
  std::vector<std::size_t> value_starts, key_ends;
  const auto file = [&](std::uint32_t host, std::uint32_t line) {
    if (last_line[host] == line) return;
    last_line[host] = line;
    filed.emplace_back(host, line);
  };

  for (std::uint32_t l = 0; l < lines.size(); ++l) {
    if (stop_asked(stop)) break;
    if (!(lines[l].tokens & SERVICE_TOKENS) || !read[l]) continue;
    const string_view text = lines[l].text;
    find_key_places(text, value_starts, key_ends);
    if (value_starts.size() * key_ends.size() > PAIR_BUDGET) {
      if (keys.empty() && !hosts.names.empty()) by_key = key_automaton(hosts, keys, stop);
      found.clear();
      find_patterns(by_key, text, last_line, l, found, stop);
      for (const std::uint32_t host : found) filed.emplace_back(host, l);
      continue;
    }
    for (const std::size_t value : value_starts)
      for (const std::size_t end : key_ends) {
        if (end < value) continue;
        const std::size_t length = end - value;
        if (length >= hosts.has_length.size()) break;
        if (!hosts.has_length[length]) continue;
        const string_view name = text.substr(value, length);
        if (const std::uint32_t host = hosts.find(name, keyed_folded_hash(name)); host != NO_HOST) file(host, l);
      }
  }
  return index_by_host(filed, hosts.names.size());
}

// A stable counting sort by host keeps each host's lines in table order.
ServiceIndex index_by_host(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& filed, std::size_t host_count) {
  ServiceIndex index;
  index.start.assign(host_count + 1, 0);
  for (const auto& [host, line] : filed) ++index.start[host + 1];
  for (std::size_t h = 0; h < host_count; ++h) index.start[h + 1] += index.start[h];
  index.line.resize(filed.size());
  std::vector<std::uint32_t> next(index.start.begin(), index.start.end() - 1);
  for (const auto& [host, line] : filed) index.line[next[host]++] = line;
  return index;
}
