// Texts kept in blocks stay what they were, wherever the blocks fill up,
// whatever their length, and when their owner moves.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/text_blocks.h"

namespace {

TEST(TextBlocks, ViewsStayAsKeptAcrossBlocksLongTextsAndMoves) {
  TextBlocks blocks;
  std::vector<std::string> texts;
  std::vector<std::string_view> kept;
  // Short texts over several blocks, a text longer than a block between
  // them, an empty one.
  for (int i = 0; i < 20000; ++i) texts.push_back("entry " + std::to_string(i) + std::string(i % 7, 'x'));
  texts.insert(texts.begin() + 9000, std::string(200000, 'L'));
  texts.insert(texts.begin() + 3, std::string());
  for (const std::string& text : texts) kept.push_back(keep_text(blocks, text));
  const TextBlocks moved = std::move(blocks);
  ASSERT_EQ(kept.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(kept[i], texts[i]) << i;
  EXPECT_GT(moved.blocks.size(), 2u);
}

}  // namespace
