// The command line of the window: krv-randomizer [IMAGE [FOLDER]], or the single "-b".
#pragma once

#include <QString>
#include <QStringList>

struct Path_arguments {
    QString image;
    QString folder;
};

// arguments excludes the program name. Options ("-b", which chooses a layout, or any other
// word starting with a dash) and empty words name no path; of the others the first is the
// image and the second the folder, made absolute against the working directory as a path
// dialog would give them. Further arguments are ignored.
Path_arguments path_arguments(const QStringList& arguments);
