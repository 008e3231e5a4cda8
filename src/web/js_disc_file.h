// A disc in the browser: one of the player's chosen files, read through the worker's block
// cache (File.slice and FileReaderSync). The player's file is never written: a job's changes
// go to a sink that hands them to the page.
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
    // The player's file stays as it is.
    bool write_at(uint64_t, std::span<const uint8_t>) override { return false; }
    bool sync() override { return true; }
    // Nothing else in the page can write the file, so a reader never waits; no writer is let
    // in.
    bool try_lock(Lock_kind kind) override { return kind == Lock_kind::shared; }

  private:
    Js_disc_file(int file, uint64_t size) : file_(file), size_(size) {}

    int file_;  // the worker's number for the file
    uint64_t size_;
};
