// The multiplier's editable whole-number field beside the spin button's arrows.
#pragma once

class QDoubleSpinBox;
class QLineEdit;

inline constexpr int multiplier_field_maximum = 2147483647;

// Makes field take typed digits (0 to 2147483647; more is capped) and keeps it and spin
// together: the arrows, Up and Down step from the typed value; leaving the field or pressing
// Enter commits it.
void make_multiplier_editable(QLineEdit& field, QDoubleSpinBox& spin);

// Puts the typed number into spin, which the jobs read; a field left empty shows spin's value
// again. Call before any job reads the options.
void commit_multiplier(QLineEdit& field, QDoubleSpinBox& spin);
