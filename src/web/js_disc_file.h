// A disc in the browser: one of the player's chosen files, read through the worker's block
// cache (File.slice and FileReaderSync). A job's changes go to a sink that hands them to the
// page.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/disc_file.h"

class Js_disc_file : public Disc_file {
  public:
    // The chosen file of that name (the last part of path); "Cannot open the file: " path when
    // none was chosen.
    static std::unique_ptr<Js_disc_file> open(const std::string& path);

    uint64_t size() const override { return size_; }
    bool read_at(uint64_t offset, std::span<uint8_t> out) const override;

  private:
    Js_disc_file(int file, uint64_t size) : file_(file), size_(size) {}

    int file_;  // the worker's number for the file
    uint64_t size_;
};
