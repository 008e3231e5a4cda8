// Failures of the widget layer itself: a layout that does not parse, a picture that does not load.
#pragma once

#include <stdexcept>
#include <string>

class Gui_error : public std::runtime_error {
  public:
    explicit Gui_error(const std::string& message) : std::runtime_error(message) {}
};
