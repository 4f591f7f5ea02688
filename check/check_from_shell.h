#pragma once
// orvek -t: one refresh made exactly as the monitor makes it, read as it
// reads it, and explained on standard output, one fact a line, so that a
// set-up can be checked from a shell, a pipe or cron. Never starts curses.
#include <string_view>

#include "check/check_line.h"
#include "check/check_route.h"
#include "check/plugin_output.h"
#include "check/set_up_explanation.h"
#include "config/line_notes.h"

struct CertificateLook;
struct ConfigText;
struct Deadline;
struct Program;
struct RefreshRecord;

// The report on one refresh, made with program.settings into program.body.
// config_file: the file the settings came from. second_look: the
// certificate of a second, unchecked handshake, made only where the
// transfer failed before any came. notes: what a second look at the
// configuration and exclude file found. route: the proxy and the TLS probe
// of look_at_route.
CheckReport explain_refresh(const Program& program, std::string_view config_file, const RefreshRecord& record,
                            const CertificateLook* second_look = nullptr, const SetUpNotes& notes = {},
                            const RouteLook& route = {});

// The report on one refresh made within deadline: the refresh, a second
// look at a certificate that did not come, the route, explained.
// config_notes: what a second look at the server's configuration found.
CheckReport check_server(Program& program, std::string_view config_file, LineNotes config_notes,
                         const Deadline& deadline);

// The same with the notes already taken (read_set_up_notes, or a section's).
CheckReport check_server(Program& program, std::string_view config_file, SetUpNotes notes, const Deadline& deadline);

// Refreshes once within the deadline of -d, prints the report, and returns
// its exit status.
// config_text: the configuration file as the reader met it.
int check_from_shell(Program& program, std::string_view config_file, const ConfigText& config_text);
