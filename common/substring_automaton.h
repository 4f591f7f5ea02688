#pragma once
// Whether any of many patterns occurs inside a text, ASCII letters compared
// without case (as contains_ignoring_case does for one pattern), in one pass
// over the text whatever the number of patterns: the match automaton built
// for any match, which ends below the first pattern on each path.
#include <string_view>
#include <vector>

#include "common/match_automaton.h"

// Its own type, as its automaton names no patterns (find_patterns would miss
// those that contain another).
struct SubstringAutomaton {
  MatchAutomaton automaton;
};

// The patterns' total length must stay under 4 GiB. The automaton keeps no
// text.
inline SubstringAutomaton build_substring_automaton(const std::vector<std::string_view>& patterns) {
  return {build_match_automaton(patterns, nullptr, MatchScope::ANY)};
}

// Some pattern occurs in text, ASCII letters compared without case; bytes
// outside A-Z and a-z compare as they are.
inline bool contains_any_ignoring_case(const SubstringAutomaton& substrings, std::string_view text) {
  return any_pattern_occurs(substrings.automaton, text);
}
