#pragma once
// Ways to look at a laid-out frame in tests: every label as one line of text
// ("row,column pair text", with "b" after the pair for bold), and the screen
// as rows of characters with a colour pair per cell.
#include <string>
#include <vector>

#include "layout/frame.h"

// The text a label puts on the screen.
inline std::string drawn_text(const Label& label) {
  return (label.form != LabelForm::PLAIN ? " " : "") + std::string(label.text) +
         (label.form == LabelForm::PADDED ? " " : "");
}

inline std::string describe(const Label& label) {
  return std::to_string(label.row) + ',' + std::to_string(label.column) + ' ' +
         std::to_string(colour_pair(label.role)) + (label.bold ? "b" : "") + " [" + drawn_text(label) + ']';
}

inline std::vector<std::string> describe(const Frame& frame) {
  std::vector<std::string> lines;
  for (const Label& label : frame.labels) lines.push_back(describe(label));
  return lines;
}

struct Cell {
  char character = ' ';
  short pair = 0;  // 0: the background's colours
  bool bold = false;
};

// The screen the frame paints, for ASCII text: each label clipped at its
// end column and at the right edge.
inline std::vector<std::vector<Cell>> paint_cells(const Frame& frame) {
  std::vector<std::vector<Cell>> screen(static_cast<std::size_t>(frame.rows),
                                        std::vector<Cell>(static_cast<std::size_t>(frame.columns)));
  for (const Label& label : frame.labels) {
    const std::string drawn = drawn_text(label);
    const int end = label.end_column < frame.columns ? label.end_column : frame.columns;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const std::size_t column = static_cast<std::size_t>(label.column) + i;
      if (column >= static_cast<std::size_t>(end)) break;
      screen[static_cast<std::size_t>(label.row)][column] = {drawn[i], colour_pair(label.role), label.bold};
    }
  }
  return screen;
}
