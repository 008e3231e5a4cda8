// A start-up failure shown on screen too: a player who starts the program from a desktop
// has no console to read it from.
#pragma once

#include <QString>

class QMessageBox;

// A shown error box, program-wide, with the guard's message and one OK button; closing it
// ends the event loop. The caller owns the box.
QMessageBox* show_startup_failure_box(const QString& message);
