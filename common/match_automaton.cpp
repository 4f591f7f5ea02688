#include "common/match_automaton.h"

#include <algorithm>
#include <numeric>

#include "common/text_search.h"

static_assert(sizeof(MatchNode) == 16, "a node is one quarter of a cache line");

namespace {

constexpr std::uint32_t ROOT = 0;
// The nodes with rows of transitions: 1 MiB of them at most.
constexpr std::uint32_t ROW_NODES = 1024;
// Up to this many children are searched one by one; more by bisection.
constexpr std::uint32_t LINEAR_CHILDREN = 8;

std::uint32_t row_nodes(const MatchAutomaton& a) { return static_cast<std::uint32_t>(a.rows.size() / 256); }

// The child of a node by its edge byte, or the root (no one's child) for
// none. Most nodes of a long pattern have one child, which the node's own
// record names with its byte.
std::uint32_t child(const MatchAutomaton& a, const MatchNode& n, unsigned char byte) {
  if (n.children == 0 || byte < n.first_label) return ROOT;
  if (byte == n.first_label) return n.first_child;
  const MatchNode* const first = a.nodes.data() + n.first_child + 1;
  const MatchNode* const last = a.nodes.data() + n.first_child + n.children;
  if (n.children <= LINEAR_CHILDREN) {
    for (const MatchNode* c = first; c != last; ++c)
      if (c->label == byte) return static_cast<std::uint32_t>(c - a.nodes.data());
    return ROOT;
  }
  const MatchNode* at =
      std::lower_bound(first, last, byte, [](const MatchNode& c, unsigned char b) { return c.label < b; });
  return at != last && at->label == byte ? static_cast<std::uint32_t>(at - a.nodes.data()) : ROOT;
}

// Where the automaton goes from node on byte: the child, or else the child of
// the longest suffix that has one, or the root. Each fail link leads to a
// shorter suffix, so the walk reaches the root at the latest, which has a row.
std::uint32_t step(const MatchAutomaton& a, std::uint32_t node, unsigned char byte) {
  const std::uint32_t rows = row_nodes(a);
  while (node >= rows) {
    const MatchNode& n = a.nodes[node];
    if (const std::uint32_t c = child(a, n, byte); c != ROOT) return c;
    node = n.fail;
  }
  return a.rows[std::size_t{node} * 256 + byte];
}

constexpr std::uint32_t NO_NODE = UINT32_MAX;

// A node waiting for its children: the patterns sharing its prefix, as a
// range of the sorted ones, and where its only child goes when the node
// lies on a tail (see make_nodes).
struct Pending {
  std::uint32_t begin;
  std::uint32_t end;
  std::uint32_t node;
  std::uint32_t tail_child = NO_NODE;
};

// What the building works on besides the automaton: the patterns sorted by
// their folded bytes, and the nodes numbered so far.
struct TrieBuild {
  const std::vector<std::string_view>& patterns;
  std::vector<std::uint32_t> order;        // pattern numbers, sorted
  std::vector<std::uint32_t> equal_until;  // sorted i .. equal_until[i] - 1 are one text
  std::uint32_t first = 0;                 // the first sorted pattern that is not empty
  std::size_t bound = 1;                   // one node per distinct prefix
};

std::string_view sorted_text(const TrieBuild& b, std::uint32_t i) { return b.patterns[b.order[i]]; }

// Sorted by their folded bytes (equal ones by their number), the patterns
// of a node's subtree are a range, split among its children in byte order,
// and those that end at the node come first in it.
std::vector<std::uint32_t> folded_order(const std::vector<std::string_view>& patterns) {
  std::vector<std::uint32_t> order(patterns.size());
  std::iota(order.begin(), order.end(), 0u);
  const auto folded_less = [&](std::uint32_t x, std::uint32_t y) {
    const std::string_view p = patterns[x], q = patterns[y];
    const auto [i, j] = std::mismatch(p.begin(), p.end(), q.begin(), q.end(),
                                      [](char l, char r) { return fold_ascii(l) == fold_ascii(r); });
    if (i == p.end()) return j != q.end() || x < y;
    if (j == q.end()) return false;
    return fold_ascii(*i) < fold_ascii(*j);
  };
  std::sort(order.begin(), order.end(), folded_less);
  return order;
}

// The trie has one node per distinct prefix: the patterns' lengths less
// what each shares with the one sorted before it.
void count_prefixes(TrieBuild& b) {
  const auto size = static_cast<std::uint32_t>(b.order.size());
  std::vector<bool> equals_previous(size, false);
  for (std::uint32_t i = b.first; i < size; ++i) {
    std::size_t shared = 0;
    const std::string_view p = sorted_text(b, i);
    if (i > b.first) {
      const std::string_view q = sorted_text(b, i - 1);
      while (shared < p.size() && shared < q.size() && fold_ascii(p[shared]) == fold_ascii(q[shared])) ++shared;
      equals_previous[i] = shared == p.size() && shared == q.size();
    }
    b.bound += p.size() - shared;
  }
  b.equal_until.assign(size + 1, size);
  for (std::uint32_t i = size; i-- > b.first;)
    b.equal_until[i] = i + 1 < size && equals_previous[i + 1] ? b.equal_until[i + 1] : i + 1;
}

// Makes the children of a node at depth, one per byte that its patterns go
// on with, and queues them in next; tails gets the places in next of the
// children that start a tail; made counts the nodes numbered. Returns the
// node's first child and its count.
std::pair<std::uint32_t, std::uint32_t> add_children(MatchAutomaton& a, const TrieBuild& b, std::uint32_t& made,
                                                     Pending pending, std::size_t depth, std::vector<Pending>& next,
                                                     std::vector<std::size_t>& tails) {
  const auto text = [&](std::uint32_t i) { return sorted_text(b, i); };
  const std::uint32_t node = pending.node;
  // The patterns that end here sort first; the rest go on past depth.
  while (pending.begin < pending.end && text(pending.begin).size() == depth) ++pending.begin;
  const std::uint32_t first_child = pending.tail_child != NO_NODE ? pending.tail_child : made;
  std::uint32_t children = 0;
  for (std::uint32_t i = pending.begin; i < pending.end;) {
    const unsigned char byte = fold_ascii(text(i)[depth]);
    std::uint32_t j = i + 1;
    while (j < pending.end && fold_ascii(text(j)[depth]) == byte) ++j;
    MatchNode child;
    child.fail = node == ROOT ? ROOT : step(a, a.nodes[node].fail, byte);
    child.label = byte;
    child.match = a.nodes[child.fail].match;
    if (text(i).size() == depth + 1) {
      a.matches.push_back({b.order[i], child.match});
      child.match = static_cast<std::uint32_t>(a.matches.size() - 1);
    }
    const std::uint32_t id = first_child + children++;
    a.nodes[id] = child;
    if (pending.tail_child != NO_NODE) {
      next.push_back({i, j, id, id + 1});
    } else {
      ++made;
      if (made > ROW_NODES && text(i).size() > depth + 2 && b.equal_until[i] >= j) tails.push_back(next.size());
      next.push_back({i, j, id});
    }
    i = j;
  }
  return {first_child, children};
}

// Links a node to its children, and gives it its row if it is one of the
// first nodes: its longest suffix's row, which was done before it, with
// its own children over it.
void finish_node(MatchAutomaton& a, std::uint32_t node, std::uint32_t first_child, std::uint32_t children) {
  MatchNode& parent = a.nodes[node];
  parent.first_child = first_child;
  parent.children = static_cast<std::uint16_t>(children);
  if (children != 0) parent.first_label = a.nodes[first_child].label;
  if (node >= ROW_NODES) return;
  const std::size_t row = a.rows.size();
  a.rows.resize(row + 256, ROOT);
  if (node != ROOT) std::copy_n(a.rows.begin() + std::size_t{parent.fail} * 256, 256, a.rows.begin() + row);
  for (std::uint32_t c = first_child; c < first_child + children; ++c) a.rows[row + a.nodes[c].label] = c;
}

// The nodes, breadth first, a level at a time: a child's fail link leads
// to a node of a lower level, whose children are all known by then.
//
// Nodes are numbered in the order they are made, children together, except
// on a tail: below a node whose patterns are all one text, the rest of that
// text is a path of nodes with one child each, numbered in a row when the
// path starts, so that a search following it reads the nodes one after the
// other rather than one per level of the whole trie. Tails start only past
// the nodes with rows, which so stay the first ones made.
// Flattened: a call per node, or a push of the queue not inlined, costs
// several per cent of the building on hostile pages of long names.
[[gnu::flatten]] bool make_nodes(MatchAutomaton& a, const TrieBuild& b, StopFlag stop) {
  a.rows.reserve(std::min<std::size_t>(b.bound, ROW_NODES) * 256);
  // Made whole at once, as the nodes of a tail are numbered before they are
  // filled in; never grown by doubling, which on hostile pages of long names
  // would cost more than the building.
  a.nodes.resize(b.bound);
  std::uint32_t made = 1;  // the root
  std::size_t processed = 0;  // nodes given their children, for the stop flag's checks
  std::vector<Pending> level{{b.first, static_cast<std::uint32_t>(b.order.size()), ROOT}};
  std::vector<Pending> next;
  std::vector<std::size_t> tails;  // places in next of the children that start a tail
  for (std::size_t depth = 0; !level.empty(); ++depth, level.swap(next)) {
    next.clear();
    for (const Pending pending : level) {
      if (processed++ % STOP_CHECK_STEPS == 0 && stop_asked(stop)) return false;
      tails.clear();
      const auto [first_child, children] = add_children(a, b, made, pending, depth, next, tails);
      // Each tail's path below its first node, in a row after the siblings.
      for (const std::size_t t : tails) {
        next[t].tail_child = made;
        made += static_cast<std::uint32_t>(sorted_text(b, next[t].begin).size() - (depth + 1));
      }
      finish_node(a, pending.node, first_child, children);
    }
  }
  return true;
}

}  // namespace

MatchAutomaton build_match_automaton(const std::vector<std::string_view>& patterns, StopFlag stop) {
  MatchAutomaton a;
  a.pattern_count = patterns.size();
  TrieBuild b{patterns, folded_order(patterns), {}};
  if (!b.order.empty() && sorted_text(b, 0).empty()) a.empty_pattern = b.order[0];
  while (b.first < b.order.size() && sorted_text(b, b.first).empty()) ++b.first;
  count_prefixes(b);
  return make_nodes(a, b, stop) ? a : MatchAutomaton{};
}

void find_patterns(const MatchAutomaton& a, std::string_view text, std::vector<std::uint32_t>& named,
                   std::uint32_t stamp, std::vector<std::uint32_t>& found, StopFlag stop) {
  const auto name = [&](std::uint32_t pattern) {
    if (named[pattern] == stamp) return false;
    named[pattern] = stamp;
    found.push_back(pattern);
    return true;
  };
  if (a.empty_pattern != NO_PATTERN) name(a.empty_pattern);
  if (a.nodes.size() <= 1) return;  // only the root
  std::uint32_t node = ROOT;
  std::size_t steps = 0;
  for (const char c : text) {
    if (++steps % STOP_CHECK_STEPS == 0 && stop_asked(stop)) return;
    node = step(a, node, fold_ascii(c));
    for (std::uint32_t m = a.nodes[node].match; m != NO_PATTERN; m = a.matches[m].shorter)
      if (!name(a.matches[m].pattern)) break;
  }
}

void find_longest_ends(const MatchAutomaton& a, std::string_view text,
                       const std::function<void(std::size_t end, std::uint32_t pattern)>& found) {
  if (a.nodes.size() <= 1) return;  // only the root
  std::uint32_t node = ROOT;
  for (std::size_t i = 0; i < text.size(); ++i) {
    node = step(a, node, fold_ascii(text[i]));
    // The node's own pattern, or its nearest suffix's: the longest.
    if (const std::uint32_t m = a.nodes[node].match; m != NO_PATTERN) found(i + 1, a.matches[m].pattern);
  }
}
