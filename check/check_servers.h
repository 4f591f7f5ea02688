#pragma once
// orvek -t on the configuration as found: a file without server sections is
// checked as its one server; a file with sections, every server at once
// under the one deadline of -d, or only the server -S names.
//
// The entry includes this beside curses, whose OK macro would clash with
// the plugin status's OK: it declares no more than the entry calls.

struct Options;

// Finds and reads the configuration, checks what it and -S ask for, prints
// the report and returns its exit status; a command line that could not be
// read ends the check UNKNOWN, its fault in the first line.
int check_configured(const Options& options);
