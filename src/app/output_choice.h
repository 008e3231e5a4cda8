// The output choice beside Randomize: where the randomize job writes, as the player chose it.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "jobs/jobs.h"

class QComboBox;

inline constexpr char output_combo_box_name[] = "outputComboBox";

// The entries, in the order the box lists them; the first is the default.
inline constexpr char change_image_entry[] = "Change the image";
inline constexpr char new_image_entry[] = "New image\u2026";
inline constexpr char patch_entry[] = "Patch for emulators (.ppf)";

// Fills the box with the three entries, "Change the image" chosen.
void fill_output_choice(QComboBox& box);

Job_output::Kind chosen_output(const QComboBox& box);
void choose_output(QComboBox& box, Job_output::Kind kind);

// The word a choice is kept under between runs, and back; a foreign word gives nothing.
QString output_word(Job_output::Kind kind);
std::optional<Job_output::Kind> output_from_word(const QString& word);

// Only a job that changes the image reads the DATAFILE folder; the others take the data files
// from the image when the box is empty.
bool needs_data_folder(Job_output::Kind kind);

// The files a new image of pick under chosen writes besides chosen itself (a cue sheet's
// tracks, a CloneCD set's .img and .sub) that are there already; none when the pick cannot
// be read or chosen does not fit its form (the job then says why).
QStringList taken_companion_files(const QString& pick, const QString& chosen);

// The name the save dialog offers for a new image: "STEM (randomized).EXT" beside the pick,
// so that the new image keeps the pick's form.
QString suggested_new_image(const QString& pick);
