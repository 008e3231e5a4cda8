// A disc in the browser: one of the player's files, read through the worker's block cache
// (File.slice and FileReaderSync). The player's file is never written: a job's changes go to
// a sink that hands them to the page.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/disc_file.h"
#include "image/disc_patch.h"

class Js_disc_file : public Disc_file {
  public:
    // file is the worker's number for one of the chosen files; size its length.
    Js_disc_file(int file, uint64_t size) : file_(file), size_(size) {}

    uint64_t size() const override { return size_; }
    bool read_at(uint64_t offset, std::span<uint8_t> out) const override;
    // The player's file stays as it is.
    bool write_at(uint64_t, std::span<const uint8_t>) override { return false; }
    bool sync() override { return true; }
    // Nothing else in the page can write the file, so a reader never waits; no writer is let
    // in.
    bool try_lock(Lock_kind kind) override { return kind == Lock_kind::shared; }

  private:
    int file_;
    uint64_t size_;
};

// Keeps a job's patch for the page, which builds the new image or the PPF file from it.
class Kept_patch_sink : public Patch_sink {
  public:
    void apply(const Disc_patch& patch) override { patch_ = patch; }
    const Disc_patch& patch() const { return patch_; }

  private:
    Disc_patch patch_;
};
