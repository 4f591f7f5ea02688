// UTF-8 walked byte by byte: characters decoded (by shape, and well-formed),
// cuts stepped back to a character's start, characters counted, text cut to
// a number of cells, code points written.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "common/utf8.h"

namespace {

using namespace std::string_view_literals;

TEST(Utf8, DecodesByShapeAndWellFormed) {
  struct Case {
    std::string_view text;
    Utf8Character shape, strict;
  };
  const Case cases[] = {
      {"A"sv, {0x41, 1}, {0x41, 1}},
      {"\0"sv, {0, 1}, {0, 1}},
      {"\xC3\xA9"sv, {0xE9, 2}, {0xE9, 2}},
      {"\xE2\x82\xAC"sv, {0x20AC, 3}, {0x20AC, 3}},
      {"\xF0\x9F\x98\x80"sv, {0x1F600, 4}, {0x1F600, 4}},
      {"\xF4\x8F\xBF\xBF"sv, {0x10FFFF, 4}, {0x10FFFF, 4}},
      // Truncated, or cut short by a byte that continues nothing.
      {"\xC3"sv, {0xC3, 1}, {0xC3, 1}},
      {"\xE2\x82"sv, {0xE2, 1}, {0xE2, 1}},
      {"\xF0\x9F\x98"sv, {0xF0, 1}, {0xF0, 1}},
      {"\xC3\x41"sv, {0xC3, 1}, {0xC3, 1}},
      {"\xE2\x82\xC3\xA9"sv, {0xE2, 1}, {0xE2, 1}},
      // Stray continuation bytes, and leads that start nothing.
      {"\x80"sv, {0x80, 1}, {0x80, 1}},
      {"\xBF\xBF"sv, {0xBF, 1}, {0xBF, 1}},
      {"\xC0\x80"sv, {0xC0, 1}, {0xC0, 1}},
      {"\xC1\xBF"sv, {0xC1, 1}, {0xC1, 1}},
      {"\xF5\x80\x80\x80"sv, {0xF5, 1}, {0xF5, 1}},
      {"\xFF"sv, {0xFF, 1}, {0xFF, 1}},
      // Right in shape, yet no character: overlong, surrogate, past U+10FFFF.
      {"\xE0\x80\x80"sv, {0, 3}, {0xE0, 1}},
      {"\xE0\x9F\xBF"sv, {0x7FF, 3}, {0xE0, 1}},
      {"\xF0\x8F\xBF\xBF"sv, {0xFFFF, 4}, {0xF0, 1}},
      {"\xED\xA0\x80"sv, {0xD800, 3}, {0xED, 1}},
      {"\xED\xBF\xBF"sv, {0xDFFF, 3}, {0xED, 1}},
      {"\xF4\x90\x80\x80"sv, {0x110000, 4}, {0xF4, 1}},
      {"\xE0\xA0\x80"sv, {0x800, 3}, {0x800, 3}},
      {"\xEE\x80\x80"sv, {0xE000, 3}, {0xE000, 3}},
  };
  for (const Case& c : cases) {
    // The same text again after a character, decoded where it starts.
    const std::string behind = "\xC3\xA9" + std::string(c.text);
    for (const auto& [text, at] : {std::pair{std::string(c.text), std::size_t{0}}, std::pair{behind, std::size_t{2}}}) {
      const Utf8Character shape = utf8_character_by_shape(text, at);
      const Utf8Character strict = utf8_character(text, at);
      EXPECT_EQ(shape.code, c.shape.code) << testing::PrintToString(text);
      EXPECT_EQ(shape.length, c.shape.length) << testing::PrintToString(text);
      EXPECT_EQ(strict.code, c.strict.code) << testing::PrintToString(text);
      EXPECT_EQ(strict.length, c.strict.length) << testing::PrintToString(text);
    }
  }
}

TEST(Utf8, StepsBackToTheStartOfTheCharacterAtEachPosition) {
  // a, é, €, 😀, b: starts at 0, 1, 3, 6, 10; eleven bytes.
  const std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b";
  const std::size_t starts[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 11, 11};
  for (std::size_t at = 0; at < std::size(starts); ++at) EXPECT_EQ(utf8_character_start(text, at), starts[at]) << at;
  // Stray continuation bytes stay with what stands before them.
  EXPECT_EQ(utf8_character_start("a\x80\x80" "b", 2), 0u);
  EXPECT_EQ(utf8_character_start("\x80\x80", 1), 0u);
}

TEST(Utf8, CutsWithinBytesOnWholeCharacters) {
  struct Case {
    std::string_view text;
    std::size_t limit;
    std::string_view kept;
  };
  const Case cases[] = {
      {"abc", 3, "abc"},
      {"abc", 99, "abc"},
      {"abc", 2, "ab"},
      {"a\xE2\x82\xAC", 3, "a"},
      {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"},
      {"a\xE2\x82\xAC" "b", 4, "a\xE2\x82\xAC"},
      {"\xE2\x82\xAC", 2, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_within_bytes(c.text, c.limit), c.kept) << c.text << " " << c.limit;
}

TEST(Utf8, CountsCharactersByTheirStarts) {
  struct Case {
    std::string_view text;
    std::size_t characters;
    std::size_t first;           // how many characters to take
    std::string_view first_ones;  // the start that holds them
  };
  const Case cases[] = {
      {"", 0, 1, ""},
      {"abc", 3, 2, "ab"},
      {"abc", 3, 0, ""},
      {"abc", 3, 9, "abc"},
      {"a\xC3\xA9\xE2\x82\xAC" "b", 4, 2, "a\xC3\xA9"},
      {"a\xC3\xA9\xE2\x82\xAC" "b", 4, 3, "a\xC3\xA9\xE2\x82\xAC"},
      // A stray continuation byte counts as nothing and stays with its
      // neighbour before it; leading ones come along with the first.
      {"a\x80\x80" "b", 2, 1, "a\x80\x80"},
      {"\x80\x80" "a", 1, 0, "\x80\x80"},
      // A lead without its continuation bytes still starts a character.
      {"\xE2" "ab", 3, 1, "\xE2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_characters(c.text), c.characters) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(utf8_first_characters(c.text, c.first), c.first_ones) << testing::PrintToString(std::string(c.text));
  }
}

TEST(Utf8, CutsToCellsWithWideCharactersAtTheEdge) {
  // Wide from U+1100 on, a combining mark none: enough to see the walk.
  const auto cells_of = [](char32_t code) { return code == 0x301 ? 0 : code >= 0x1100 ? 2 : 1; };
  const std::string_view wide = "\xE4\xB8\xAD";  // U+4E2D
  const std::string_view accent = "\xCC\x81";    // U+0301
  struct Case {
    std::string text;
    int cells;
    std::string kept;
  };
  const Case cases[] = {
      {"ab" + std::string(wide), 4, "ab" + std::string(wide)},
      {"ab" + std::string(wide), 3, "ab"},  // half a wide character is none
      {"ab" + std::string(wide), 9, "ab" + std::string(wide)},
      {std::string(wide) + "a", 1, ""},
      {std::string(wide) + "a", 0, ""},
      {std::string(wide) + std::string(wide), 3, std::string(wide)},
      // A mark of no cell stays with the character before it.
      {"e" + std::string(accent) + "x", 1, "e" + std::string(accent)},
      // Bytes that start no well-formed character take a cell each.
      {"\xE4\xB8" "a", 1, "\xE4"},
      {"\xE0\x80\x80", 2, "\xE0\x80"},
      {"a\xED\xA0\x80", 3, "a\xED\xA0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8_first_cells(c.text, c.cells, cells_of), c.kept) << testing::PrintToString(c.text) << " " << c.cells;
}

TEST(Utf8, WritesCodePointsAtEachLength) {
  struct Case {
    char32_t code;
    std::string_view bytes;
  };
  const Case cases[] = {
      {0x41, "A"},          {0x7F, "\x7F"},         {0x80, "\xC2\x80"},         {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    append_utf8(out, c.code);
    EXPECT_EQ(out, "x" + std::string(c.bytes)) << static_cast<unsigned long>(c.code);
    const Utf8Character back = utf8_character(out, 1);
    EXPECT_EQ(back.code, c.code);
    EXPECT_EQ(back.length, c.bytes.size());
  }
}

}  // namespace
