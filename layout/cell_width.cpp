#include "layout/cell_width.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "common/utf8.h"

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Characters that take two cells: the East Asian Wide and Fullwidth blocks
// (Hangul, CJK ideographs and symbols, kana, fullwidth forms, emoji).
constexpr std::array<Range, 24> WIDE = {{
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2E80, 0x303E}, {0x3041, 0x33FF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F}, {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
}};

// Characters that take no cell: combining marks and zero-width ones.
constexpr std::array<Range, 15> ZERO = {{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},
    {0x20D0, 0x20FF}, {0x302A, 0x302D}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
}};

template <std::size_t N>
bool within(const std::array<Range, N>& ranges, char32_t code) {
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), code,
                                      [](char32_t c, const Range& range) { return c < range.first; });
  return after != ranges.begin() && code <= std::prev(after)->last;
}

// A character's cells: a control character shows as ^X; a byte that starts
// no character (its own value, 0x80 to 0xFF) takes one.
int character_cells(char32_t code) {
  static_assert(ZERO.front().first < WIDE.front().first);
  if (code < 0x20 || code == 0x7F) return 2;
  if (code < ZERO.front().first) return 1;
  if (within(ZERO, code)) return 0;
  return within(WIDE, code) ? 2 : 1;
}

}  // namespace

int cell_width(std::string_view text) {
  int cells = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character character = utf8_character(text, at);
    cells += character_cells(character.code);
    at += character.length;
  }
  return cells;
}

std::string_view first_cells(std::string_view text, int cells) {
  return utf8_first_cells(text, cells, character_cells);
}
