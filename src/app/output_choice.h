// The output choice beside Randomize: where the randomize job writes, as the player chose it.
// Its entries are the core's output rows.
#pragma once

#include <QString>
#include <QStringList>

#include "jobs/output_rows.h"

class QComboBox;

inline constexpr char output_combo_box_name[] = "outputComboBox";

// Fills the box with one entry per output row, the first chosen.
void fill_output_choice(QComboBox& box);

const Output_row& chosen_output(const QComboBox& box);
void choose_output(QComboBox& box, const Output_row& row);

// The files a new image of pick under chosen writes besides chosen itself (a cue sheet's
// tracks, a CloneCD set's .img and .sub) that are there already; none when the pick cannot
// be read or chosen does not fit its form (the job then says why).
QStringList taken_companion_files(const QString& pick, const QString& chosen);

// The name the save dialog offers for a new image beside the pick, in the pick's form.
QString suggested_new_image(const QString& pick);
