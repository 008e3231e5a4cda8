// Paths as players type, paste or drop them, made into plain paths.
#pragma once

#include <QString>

// Drops surrounding blanks and line ends, then one pair of surrounding quotes (double or
// single), and makes a "file://" URL into its local path. Anything else is left as it is.
QString clean_path(const QString& text);
