#pragma once
// Each host's service lines: a line belongs to a host when it holds the key
// "value='<host>'/>" without regard to case. Done naively, each group scans
// the whole table for its key, which is quadratic and far too slow for the
// page of a mass outage; here every line is read a fixed number of times.
#include <cstdint>
#include <utility>
#include <vector>

#include "common/stop_flag.h"
#include "report/host_table.h"
#include "report/problem_lines.h"

// The service lines of each host, in table order.
struct ServiceIndex {
  std::vector<std::uint32_t> start;  // lines of host g: line[start[g] .. start[g + 1])
  std::vector<std::uint32_t> line;
};

// The index of (host, line) pairs given in line order.
ServiceIndex index_by_host(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& filed, std::size_t host_count);

// The index of the service lines that read[l] allows: a line belongs to a
// host when it holds "value='<host>'/>" without regard to case. When *stop
// turns non-zero the index is left unfinished, for the caller to throw away.
ServiceIndex index_service_lines(const std::vector<ProblemLine>& lines, const std::vector<bool>& read,
                                 const HostTable& hosts, StopFlag stop = nullptr);
