// Start-up of the window inside the guard.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "jobs/jobs.h"

class Main_window;
class Texture_loader;

// Builds the window with the layout entry. On failure writes the guard's message to out and
// returns null, for an exit status of 1.
std::unique_ptr<Main_window> start_up(const std::string& layout_entry, Texture_loader& textures,
                                      std::ostream& out, Job_settings settings = {});
