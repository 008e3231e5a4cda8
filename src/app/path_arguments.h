// The command line of the window: krv-randomizer [IMAGE [FOLDER]], or the single "-b".
#pragma once

#include <QString>
#include <QStringList>

struct Path_arguments {
    QString image;
    QString folder;
};

// arguments excludes the program name. The single argument "-b" chooses a layout and names no
// path; otherwise the first argument is the image and the second the folder, made absolute
// against the working directory as a path dialog would give them. Further arguments are
// ignored.
Path_arguments path_arguments(const QStringList& arguments);
