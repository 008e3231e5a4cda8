// Success texts of the jobs, shown by the window's "Info" message and usable by the CLI.
#pragma once

inline constexpr char export_success_message[] = "The file has been exported Successfully";
inline constexpr char import_success_message[] = "The file has been imported Successfully";
