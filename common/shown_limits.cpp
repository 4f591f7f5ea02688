#include "common/shown_limits.h"

#include "common/utf8.h"

std::string shown_line_start(std::string_view line, std::size_t limit) {
  if (line.size() <= limit) return std::string(line);
  return std::string(utf8_within_bytes(line, limit)) + "...";
}
