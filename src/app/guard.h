// The last stop of a failure that the window cannot carry on from.
#pragma once

#include <exception>
#include <ostream>
#include <string>

// "GUI Exception: " and the message for a failure of the widget layer, else the bare message.
std::string guard_message(const std::exception& error);

// Writes guard_message and a line feed to out.
void report_through_guard(const std::exception& error, std::ostream& out);

// For failures inside event handling: reports to standard output and ends the event loop with
// status 1 (exceptions must not cross Qt's event dispatch).
void end_through_guard(const std::exception& error);
