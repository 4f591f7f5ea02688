#pragma once
// What orvek -t concludes from one refresh explained: its status and the
// words of its verdict line and of its first line.
#include <string>

#include "check/explanation.h"
#include "check/plugin_output.h"

struct DataAgeExplained;
struct RefreshRecord;
struct RouteLook;
struct UnreadCount;

// What the check concludes: its status, the words of its verdict line,
// the summary of its first line, and its cause in a few words.
struct Verdict {
  PluginStatus status = PluginStatus::UNKNOWN;
  std::string words;
  std::string summary;
  std::string cause;
};

// The verdict on what was found: the report drawn, a banner in its place,
// or no transfer at all. lines: the report so far, its first note among it.
Verdict judge(const RefreshRecord& record, const UnreadCount& unread, const DataAgeExplained& age,
              const RouteLook& route, const Explanation& lines);
