#pragma once
// orvek -t on the page that arrived: its kind, what the reading made of it,
// the problems as read and what went unread, the report it gives, where
// names went unread, and what the JSON status added to each problem.
#include "check/explanation.h"
#include "config/line_notes.h"

struct Answer;
struct Program;
struct RefreshRecord;
struct Report;

// What went unread: the rows that hold a status but could not be read, and
// the lines that yield no name ("No match!").
struct UnreadCount {
  long rows = 0, lines = 0;
  bool host = false;  // one of them may be a DOWN or UNREACHABLE host
  long all() const { return rows + lines; }
};

// Whether the monitor draws the page as its report, before the data age
// has its say.
bool draws_list(const RefreshRecord& record);

// The page that arrived, in program.body: its kind, what the reading made
// of it, the problems as read and what went unread.
UnreadCount explain_page(const Program& program, const Answer& answer, Explanation& lines);

// The page's own words where it is no list. The text of a login or
// redirect answer says nothing the lines above do not.
void explain_page_text(const Program& program, const RefreshRecord& record, Explanation& lines);

// What the report holds.
void explain_report(const Report& report, Explanation& lines);

// Where names went unread: whether the newcgi setting fits the page, or
// where the names the page holds stand.
void explain_names(const Program& program, const Answer& answer, const LineNotes& config_notes, Explanation& lines);

// What the JSON status added to each problem of the list: its age, a SOFT
// problem's attempt, its output; and the problems it could not match.
void explain_details(const Program& program, const RefreshRecord& record, Explanation& lines);
