#include "common/text_blocks.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t BLOCK = 64 << 10;

}  // namespace

std::string_view keep_text(TextBlocks& blocks, std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > blocks.room - blocks.used) {
    // A text longer than a block has one of its own.
    const std::size_t size = std::max(BLOCK, text.size());
    blocks.blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    blocks.used = 0;
    blocks.room = size;
  }
  char* at = blocks.blocks.back().get() + blocks.used;
  std::memcpy(at, text.data(), text.size());
  blocks.used += text.size();
  return {at, text.size()};
}
