#include "refresh/detail_matching.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/keyed_hash.h"
#include "config/config_file.h"

namespace {

// The CGI's word for a name it could not write.
constexpr std::string_view NULL_NAME = "(null)";

// A host's name is hashed once for all its services, in the answer as in
// the list.
std::uint64_t names_hash(std::uint64_t host_hash, std::string_view service) {
  return service.empty() ? host_hash : host_hash ^ (keyed_hash(service) * 0x9E3779B97F4A7C15u);
}

using Names = std::pair<std::string_view, std::string_view>;
struct NamesHash {
  std::size_t operator()(const Names& names) const {
    return static_cast<std::size_t>(names_hash(keyed_hash(names.first), names.second));
  }
};

// Entries by their names (a host's with no service), in a flat table of
// slots hashed under the process's random key: the server cannot choose
// names that fall together.
struct EntryIndex {
  struct Slot {
    std::uint64_t hash = 0;
    std::int32_t entry = -1;  // below 0: empty
    bool shared = false;      // two entries carry these names: neither is taken
  };
  const JsonList* list = nullptr;
  std::vector<Slot> slots;  // a power of two, at most half full
};

// Where the names' slot is, or the empty one where they would go.
std::size_t slot_of(const EntryIndex& index, std::uint64_t hash, const Names& names) {
  const std::size_t mask = index.slots.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
    const EntryIndex::Slot& slot = index.slots[at];
    if (slot.entry < 0) return at;
    const JsonProblem& entry = index.list->entries[static_cast<std::size_t>(slot.entry)];
    if (slot.hash == hash && entry.host == names.first && entry.service == names.second) return at;
  }
}

const EntryIndex::Slot* find_entry(const EntryIndex& index, std::uint64_t hash, const Names& names) {
  if (index.slots.empty()) return nullptr;
  const EntryIndex::Slot& slot = index.slots[slot_of(index, hash, names)];
  return slot.entry < 0 ? nullptr : &slot;
}

EntryIndex index_of(const JsonList& list, bool services) {
  EntryIndex index;
  index.list = &list;
  std::size_t size = 16;
  while (size < 2 * list.entries.size()) size *= 2;
  index.slots.resize(size);
  std::string_view host;
  std::uint64_t host_hash = 0;
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const JsonProblem& entry = list.entries[i];
    if (entry.host == NULL_NAME || (services && entry.service == NULL_NAME)) continue;
    if (i == 0 || entry.host != host) host_hash = keyed_hash(host = entry.host);
    const std::uint64_t hash = names_hash(host_hash, entry.service);
    EntryIndex::Slot& slot = index.slots[slot_of(index, hash, Names(entry.host, entry.service))];
    if (slot.entry >= 0) {
      slot.shared = true;
      continue;
    }
    slot = {hash, static_cast<std::int32_t>(i), false};
  }
  return index;
}

bool is_host_problem(ReportItemKind kind) {
  return kind == ReportItemKind::DOWN_HOST || kind == ReportItemKind::UNREACHABLE_HOST;
}

std::string_view why_unmatched(const EntryIndex::Slot* found, bool answered) {
  if (!answered) return "the JSON status gave no usable answer";
  if (!found) return "no entry of that name in the JSON status (a name outside ASCII is written (null))";
  return "two entries of the JSON status carry that name";
}

// The CGI's status codes for the list's words.
int status_code(const ReportItem& item) {
  if (item.kind == ReportItemKind::DOWN_HOST) return 4;
  if (item.kind == ReportItemKind::UNREACHABLE_HOST) return 8;
  switch (item.status) {
    case ServiceStatus::WARNING: return 4;
    case ServiceStatus::UNKNOWN: return 8;
    case ServiceStatus::CRITICAL: return 16;
  }
  return 0;
}

// The entries written with "(null)" in a name, by the names that were
// written and their status: whether one of them may be a problem of the
// list. One look-up a problem, whatever the answer holds.
struct NullEntries {
  std::unordered_map<Names, std::uint32_t, NamesHash> statuses;  // status codes as bits (up to 16)

  void add(std::string_view host, std::string_view service, int status) {
    if (status > 0 && status <= 16) statuses[Names(host, service)] |= 1u << status;
  }
  bool may_be(std::string_view host, std::string_view service, int status) const {
    const auto found = statuses.find(Names(host, service));
    return found != statuses.end() && (found->second & (1u << status));
  }
};

NullEntries null_entries(const JsonList& list, bool services) {
  NullEntries nulls;
  for (const JsonProblem& entry : list.entries) {
    const bool null_host = entry.host == NULL_NAME, null_service = services && entry.service == NULL_NAME;
    if (!null_host && !null_service) continue;
    nulls.add(entry.host, services ? std::string_view(entry.service) : std::string_view(), entry.status);
  }
  return nulls;
}

// Whether the CGI writes the name as "(null)": it holds a byte outside ASCII.
bool written_null(std::string_view name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// A problem the group's answer may hold under a name written "(null)": only
// a name outside ASCII is written so, and the names written and the status
// must agree.
bool maybe_null(const NullEntries& nulls, std::string_view host, const ReportItem& item, bool service) {
  const int status = status_code(item);
  if (!service) return written_null(item.name) && nulls.may_be(NULL_NAME, {}, status);
  const bool null_host = written_null(host), null_service = written_null(item.name);
  if (null_host && null_service) return nulls.may_be(NULL_NAME, NULL_NAME, status);
  if (null_host) return nulls.may_be(NULL_NAME, item.name, status);
  return null_service && nulls.may_be(host, NULL_NAME, status);
}

// Takes the items not kept out of the report, and host labels left heading
// nothing.
void keep_only(Report& report, const std::vector<bool>& kept) {
  std::vector<ReportItem> items;
  std::vector<ItemDetail> details;
  for (std::size_t i = 0; i < report.items.size(); ++i) {
    if (!kept[i]) continue;
    items.push_back(report.items[i]);
    details.push_back(report.details.items[i]);
  }
  report.items.clear();
  report.details.items.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool heads_service = i + 1 < items.size() && items[i + 1].kind == ReportItemKind::SERVICE;
    if (items[i].kind == ReportItemKind::HOST && !heads_service) continue;
    report.items.push_back(items[i]);
    report.details.items.push_back(details[i]);
  }
}

// What the group's answers say of a problem the list names.
struct GroupView {
  bool grouped = false;  // a group is set and its answers came
  NullEntries null_hosts, null_services;
  // A service group's hosts: those with a service in it, whatever its
  // state; with one written (null), any host may be one.
  bool by_members = false, null_member = false;
  std::unordered_set<std::string_view, KeyedTextHash> member_hosts;
};

GroupView group_view(const StatusDetails& details, const Settings& settings) {
  GroupView view;
  view.grouped = settings.grouped() && details.ok();
  if (!view.grouped) return view;
  view.null_hosts = null_entries(details.hosts, false);
  view.null_services = null_entries(details.services, true);
  view.by_members = details.members.has_value();
  if (view.by_members)
    for (const JsonProblem& entry : details.members->entries) view.member_hosts.insert(entry.host);
  view.null_member = view.member_hosts.contains(NULL_NAME);
  return view;
}

// Whether the group keeps an unmatched problem out; says why on problem.
bool outside_group(const GroupView& group, const EntryIndex::Slot* found, std::string_view host, const ReportItem& item,
                   DetailedProblem& problem) {
  if (!group.grouped) return false;
  const bool service = item.kind == ReportItemKind::SERVICE;
  problem.maybe_in_group = maybe_null(service ? group.null_services : group.null_hosts, host, item, service);
  problem.outside_group = !problem.maybe_in_group && !found;
  if (problem.outside_group) problem.why = "not in the group's answer";
  return problem.outside_group;
}

// The entry's details on the item's row.
ItemDetail detail_of(const JsonList& list, const JsonProblem& entry) {
  ItemDetail detail;
  if (list.query_time_ms && entry.last_change_ms > 0) {
    const std::int64_t age_ms = *list.query_time_ms - entry.last_change_ms;
    detail.age_seconds = age_ms < 0 ? 0 : age_ms / 1000;
  }
  if (entry.soft) {
    detail.attempt = static_cast<unsigned char>(entry.attempt);
    detail.max_attempts = static_cast<unsigned char>(entry.max_attempts);
  }
  detail.output = entry.output;
  return detail;
}

}  // namespace

std::string DetailedProblem::name() const {
  return service.empty() ? std::string(host) : std::string(host) + "/" + std::string(service);
}

std::vector<DetailedProblem> add_details(Report& report, const StatusDetails& details, const Settings& settings,
                                         bool unread_alarm) {
  ReportDetails& shown = report.details;
  shown.ages = settings.ages;
  shown.output = settings.output;
  shown.fresh_seconds = settings.fresh;
  shown.items.assign(report.items.size(), ItemDetail{});
  const bool answered = details.ok();
  const EntryIndex hosts = answered ? index_of(details.hosts, false) : EntryIndex();
  const EntryIndex services = answered ? index_of(details.services, true) : EntryIndex();
  const GroupView group = group_view(details, settings);
  std::vector<DetailedProblem> told;
  told.reserve(report.items.size());
  std::vector<bool> kept(report.items.size(), true);
  std::string_view host;
  std::uint64_t host_hash = keyed_hash(host);  // a service before any host: under no name
  for (std::size_t i = 0; i < report.items.size(); ++i) {
    const ReportItem& item = report.items[i];
    if (item.kind == ReportItemKind::HOST) {
      host_hash = keyed_hash(host = item.name);
      continue;
    }
    const bool service = item.kind == ReportItemKind::SERVICE;
    DetailedProblem& problem = told.emplace_back();
    problem.host = service ? host : item.name;
    problem.service = service ? item.name : std::string_view();
    if (group.grouped && !service && group.by_members && !group.null_member &&
        !group.member_hosts.contains(item.name)) {
      kept[i] = false;
      problem.outside_group = true;
      problem.why = "no service of it in the service group";
      continue;
    }
    const Names key(problem.host, problem.service);
    const std::uint64_t hash = service ? names_hash(host_hash, item.name) : keyed_hash(item.name);
    const EntryIndex::Slot* found = answered ? find_entry(service ? services : hosts, hash, key) : nullptr;
    if (!found || found->shared) {
      problem.why = why_unmatched(found, answered);
      kept[i] = !outside_group(group, found, host, item, problem);
      continue;
    }
    const JsonList& list = service ? details.services : details.hosts;
    const JsonProblem& entry = list.entries[static_cast<std::size_t>(found->entry)];
    problem.matched = true;
    problem.detail = shown.items[i] = detail_of(list, entry);
    problem.soft = entry.soft;
    problem.hidden = entry.soft && settings.soft_hide;
    kept[i] = !problem.hidden;
  }
  if ((settings.soft_hide || group.grouped) && answered) {
    keep_only(report, kept);
    bool alarm = unread_alarm;
    for (const ReportItem& item : report.items) alarm = alarm || is_host_problem(item.kind);
    report.alarm = alarm;
  }
  return told;
}
