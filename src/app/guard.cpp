/*
 * Turns an exception into one line of text, prefixed when its dynamic type is Gui_error. Failures
 * in event handling have that line flushed to standard output before the event loop is told to
 * end.
 */
#include "app/guard.h"

#include <QCoreApplication>
#include <iostream>

#include "app/gui_error.h"

std::string guard_message(const std::exception& error) {
    if (dynamic_cast<const Gui_error*>(&error) != nullptr) {
        return std::string("GUI Exception: ") + error.what();
    }
    return error.what();
}

void report_through_guard(const std::exception& error, std::ostream& out) {
    out << guard_message(error) << '\n' << std::flush;
}

void end_through_guard(const std::exception& error) {
    report_through_guard(error, std::cout);
    // exit only tells the loop to stop and then returns, so the caller's code after this still
    // runs.
    QCoreApplication::exit(1);
}
