#pragma once
// Texts kept in blocks that never move: views into them stay valid as more
// are kept and when their owner is moved. Thousands of short texts (names,
// outputs) then cost a few allocations, not one each.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

struct TextBlocks {
  std::vector<std::unique_ptr<char[]>> blocks;
  std::size_t used = 0;  // of the last block
  std::size_t room = 0;  // the last block's size
};

// A copy of text in blocks; its view.
std::string_view keep_text(TextBlocks& blocks, std::string_view text);
