#pragma once
// Which hosts lie inside a DOWN or UNREACHABLE host's name, without regard
// to case. Done naively, each host is compared with every DOWN host, which
// is quadratic and far too slow for the page of a mass outage; here each
// way costs about the names' lengths, and the cheapest is taken.
#include <string_view>
#include <vector>

#include "common/stop_flag.h"
#include "report/host_table.h"

// For each host, whether its name lies inside some DOWN or UNREACHABLE
// host's name, without regard to case. When *stop turns non-zero the
// answer is left unfinished, for the caller to throw away.
std::vector<bool> hosts_inside(const HostTable& hosts, const std::vector<std::string_view>& down_hosts,
                               StopFlag stop = nullptr);
// The three ways hosts_inside chooses between by their cost: every window of
// the DOWN names looked up per host length; one automaton over the hosts;
// or each host walked through the suffix automaton of the DOWN names.
std::vector<bool> hosts_inside_by_windows(const HostTable& hosts, const std::vector<std::string_view>& down_hosts);
std::vector<bool> hosts_inside_by_automaton(const HostTable& hosts, const std::vector<std::string_view>& down_hosts);
std::vector<bool> hosts_inside_by_suffixes(const HostTable& hosts, const std::vector<std::string_view>& down_hosts);
