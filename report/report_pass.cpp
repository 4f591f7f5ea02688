#include "report/report_pass.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/keyed_hash.h"
#include "config/exclude_list.h"
#include "report/hosts_inside.h"
#include "report/service_index.h"

// The report is made in two phases: the DOWN and UNREACHABLE hosts first
// (they raise the alarm and silence their own hosts' services), then every
// line in page order, each host with service problems followed, at its
// first line, by all its service lines found anywhere in the table.
//
// Names read whole (from rows and cells) are compared whole and exactly: a
// host's group is the service lines of that very host, a DOWN host silences
// itself only. Names read by the extraction patterns keep the patterns'
// rules: a group is the lines holding "value='<host>'/>" without regard to
// case, and a host inside a DOWN host's name is silenced with it. Each kind
// of line is compared with its own kind. The indexes of hosts_inside.h and service_index.h answer
// the table-wide questions once, so the report is the same, item for item,
// as that of the straightforward pass.

namespace {

using std::string_view;

// What phase 2 reads of each line, worked out once.
struct LineHost {
  bool excluded = false;
  std::uint32_t group = NO_HOST;  // the host's number among the hosts of its kind of name
};

constexpr unsigned HOST_TOKENS = TOKEN_DWN | TOKEN_UNR;

// The hosts read whole, numbered by their exact spelling, with their
// service lines. Keyed hashes: the page chooses the names.
struct WholeHosts {
  std::unordered_map<string_view, std::uint32_t, KeyedTextHash> number;
  std::unordered_set<string_view, KeyedTextHash> down;
  ServiceIndex index;
};

// The DOWN and UNREACHABLE lines numbered by their host's exact spelling
// (NO_HOST for other lines), and how many hosts there are: a label is drawn
// once per number. The lines are sorted by host once, so that equal hosts
// stand together.
std::pair<std::vector<std::uint32_t>, std::size_t> label_hosts(const std::vector<ProblemLine>& lines,
                                                               const std::vector<LineNames>& names) {
  std::vector<std::uint32_t> number(lines.size(), NO_HOST);
  std::vector<std::uint32_t> host_lines;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].tokens & HOST_TOKENS) host_lines.push_back(static_cast<std::uint32_t>(i));
  std::stable_sort(host_lines.begin(), host_lines.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return names[a].host < names[b].host; });
  std::size_t hosts = 0;
  for (std::size_t k = 0; k < host_lines.size(); ++k) {
    if (k == 0 || names[host_lines[k - 1]].host != names[host_lines[k]].host) ++hosts;
    number[host_lines[k]] = static_cast<std::uint32_t>(hosts - 1);
  }
  return {std::move(number), hosts};
}

// The groups of hosts read by the patterns made so far, by exact spelling:
// the spellings of each group (numbered without regard to case), chained
// per group, so a look-up reads that group's spellings only.
struct PatternGroupsMade {
  std::vector<std::uint32_t> last;  // per group: its last spelling made, or NO_HOST
  std::vector<std::pair<string_view, std::uint32_t>> spellings;  // a spelling, the one made before it in its group
  explicit PatternGroupsMade(std::size_t groups) : last(groups, NO_HOST) {}
  // Whether host's group was made before; if not, it counts as made now.
  bool made_before(std::uint32_t group, string_view host) {
    for (std::uint32_t k = last[group]; k != NO_HOST; k = spellings[k].second)
      if (spellings[k].first == host) return true;
    spellings.emplace_back(host, last[group]);
    last[group] = static_cast<std::uint32_t>(spellings.size() - 1);
    return false;
  }
};

// What the items are made from: per line, its exclusions and host group;
// the hosts read whole and those read by the patterns, with their service
// lines and which of them a DOWN host silences.
struct PassTables {
  std::vector<LineHost> line_hosts;
  std::vector<bool> excluded_service;
  WholeHosts whole;
  HostTable by_pattern;
  std::vector<string_view> down_by_pattern;
  std::vector<bool> inside_down;  // by pattern host
  ServiceIndex pattern_index;
};

// Each line's exclusions, and the lines with no names counted. False when
// stopped.
bool look_up_exclusions(const std::vector<ProblemLine>& lines, const std::vector<LineNames>& names,
                        const ExcludeList& excludes, StopFlag stop, PassTables& t, Report& report) {
  const std::size_t count = lines.size();
  t.line_hosts.resize(count);
  t.excluded_service.assign(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    // A line's names may be long and the exclude list too: looked at per line.
    if (stop_asked(stop)) return false;
    t.line_hosts[i].excluded = host_is_excluded(excludes, names[i].host);
    if (lines[i].tokens & SERVICE_TOKENS) t.excluded_service[i] = service_is_excluded(excludes, names[i].service);
    if (!names[i].any()) ++report.unmatched;
  }
  return true;
}

// Phase 1: the DOWN and UNREACHABLE hosts.
void gather_down_hosts(const std::vector<ProblemLine>& lines, const std::vector<LineNames>& names, PassTables& t,
                       Report& report) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!(lines[i].tokens & HOST_TOKENS)) continue;
    if (t.line_hosts[i].excluded) {
      ++report.excluded_hosts;
      continue;
    }
    report.alarm = true;
    if (names[i].whole)
      t.whole.down.insert(names[i].host);
    else
      t.down_by_pattern.push_back(names[i].host);
  }
}

// The hosts that may get a service scan, and their service lines. False
// when stopped.
bool index_hosts(const std::vector<ProblemLine>& lines, const std::vector<LineNames>& names, StopFlag stop,
                 PassTables& t) {
  const std::size_t count = lines.size();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> filed;  // (whole host, service line)
  for (std::size_t i = 0; i < count; ++i) {
    if ((lines[i].tokens & HOST_TOKENS) || t.line_hosts[i].excluded) continue;
    if (!names[i].whole) {
      t.line_hosts[i].group = t.by_pattern.insert(names[i].host);
      continue;
    }
    const auto [at, added] =
        t.whole.number.try_emplace(names[i].host, static_cast<std::uint32_t>(t.whole.number.size()));
    t.line_hosts[i].group = at->second;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!(lines[i].tokens & SERVICE_TOKENS) || !names[i].whole) continue;
    if (const auto host = t.whole.number.find(names[i].host); host != t.whole.number.end())
      filed.emplace_back(host->second, static_cast<std::uint32_t>(i));
  }
  t.whole.index = index_by_host(filed, t.whole.number.size());
  std::vector<bool> read_by_pattern(count);
  for (std::size_t i = 0; i < count; ++i) read_by_pattern[i] = !names[i].whole;
  t.inside_down = hosts_inside(t.by_pattern, t.down_by_pattern, stop);
  if (stop_asked(stop)) return false;
  t.pattern_index = index_service_lines(lines, read_by_pattern, t.by_pattern, stop);
  return !stop_asked(stop);
}

// What phase 2 carries from line to line.
struct ItemsMade {
  string_view last_host;  // the host whose service group was made last
  std::vector<bool> counted;  // excluded service lines already counted
  std::vector<unsigned> labelled;  // per labelled host, the labels it has had
  std::vector<bool> whole_made;  // by whole host
  PatternGroupsMade pattern_made;
};

// A host's group: its service lines from the whole table, a host label above
// each run of lines shown.
void add_group(const std::vector<ProblemLine>& lines, const std::vector<LineNames>& names, const PassTables& t,
               const ServiceIndex& index, std::uint32_t group, string_view host, ItemsMade& made, Report& report) {
  bool header_made = false;
  for (std::uint32_t k = index.start[group]; k < index.start[group + 1]; ++k) {
    const std::uint32_t j = index.line[k];
    if (t.excluded_service[j]) {
      if (!made.counted[j]) ++report.excluded_services;
      made.counted[j] = true;
      // The host label is shown again above the next service shown.
      header_made = false;
      continue;
    }
    if (!header_made) {
      report.items.push_back({host, ReportItemKind::HOST, {}});
      made.last_host = host;
    }
    report.items.push_back({names[j].service, ReportItemKind::SERVICE, service_status(lines[j].tokens)});
    report.unread_services += !names[j].service_read;
    header_made = true;
  }
}

// Phase 2: the items, in page order. Each problem is shown once: a DOWN
// or UNREACHABLE label once for its host, a host's group at the host's
// first line, also where the page does not keep a host's lines together.
void add_items(const std::vector<ProblemLine>& lines, const std::vector<LineNames>& names, const PassTables& t,
               StopFlag stop, Report& report) {
  const std::size_t count = lines.size();
  const auto [label_host, label_host_count] = label_hosts(lines, names);
  ItemsMade made{{},
                 std::vector<bool>(count, false),
                 std::vector<unsigned>(label_host_count, 0),
                 std::vector<bool>(t.whole.number.size(), false),
                 PatternGroupsMade(t.by_pattern.names.size())};
  for (std::size_t i = 0; i < count; ++i) {
    // A line may bring a long group of service lines: looked at per line.
    if (stop_asked(stop)) return;
    const unsigned tokens = lines[i].tokens;
    const LineHost& line = t.line_hosts[i];
    const string_view host = names[i].host;
    if (line.excluded && !(tokens & HOST_TOKENS)) ++report.excluded_services;
    if (host == made.last_host) continue;
    if (line.excluded) continue;
    if (tokens & HOST_TOKENS) {
      unsigned& had = made.labelled[label_host[i]];
      if ((tokens & TOKEN_DWN) && !(had & TOKEN_DWN)) report.items.push_back({host, ReportItemKind::DOWN_HOST, {}});
      if ((tokens & TOKEN_UNR) && !(had & TOKEN_UNR))
        report.items.push_back({host, ReportItemKind::UNREACHABLE_HOST, {}});
      had |= tokens & HOST_TOKENS;
    }
    if (tokens & TOKEN_UNR) continue;
    if (tokens & TOKEN_DWN) continue;
    const bool silenced = names[i].whole ? t.whole.down.contains(host) : t.inside_down[line.group];
    if (silenced) continue;
    // The group holds the host's service lines from the whole table: made
    // at the host's first line, it is not made again.
    if (names[i].whole ? made.whole_made[line.group] : made.pattern_made.made_before(line.group, host)) continue;
    if (names[i].whole) made.whole_made[line.group] = true;
    add_group(lines, names, t, names[i].whole ? t.whole.index : t.pattern_index, line.group, host, made, report);
  }
}

}  // namespace

Report render_problems(const std::vector<ProblemLine>& problem_lines, const std::vector<LineNames>& names,
                       const ExcludeList& excludes, StopFlag stop) {
  Report report;
  PassTables tables;
  if (!look_up_exclusions(problem_lines, names, excludes, stop, tables, report)) return report;
  gather_down_hosts(problem_lines, names, tables, report);
  if (!index_hosts(problem_lines, names, stop, tables)) return report;
  // Most pages show each group once: a line and a header per service found.
  // Reserving that keeps a long report from being copied as it grows.
  report.items.reserve(problem_lines.size() + tables.whole.index.line.size() + tables.pattern_index.line.size());
  add_items(problem_lines, names, tables, stop, report);
  return report;
}

ServiceStatus service_status(unsigned tokens) {
  if (tokens & TOKEN_WRN) return ServiceStatus::WARNING;
  if (tokens & TOKEN_CRI) return ServiceStatus::CRITICAL;
  return ServiceStatus::UNKNOWN;
}
