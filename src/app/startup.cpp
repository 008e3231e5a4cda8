/*
 * Turns an exception thrown while the window is built into a reported message and a null pointer,
 * so the caller must test the result before using it.
 */
#include "app/startup.h"

#include <exception>

#include "app/guard.h"
#include "app/main_window.h"

std::unique_ptr<Main_window> start_up(const std::string& layout_entry, Texture_loader& textures,
                                      std::ostream& out, Job_settings settings) {
    try {
        return std::make_unique<Main_window>(layout_entry, textures, std::move(settings));
    } catch (const std::exception& error) {
        report_through_guard(error, out);
        return nullptr;
    }
}
