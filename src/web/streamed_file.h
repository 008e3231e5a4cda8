// A file of a new image that no chosen file holds (a CHD's track, read through the core's
// reader): its bytes handed to the worker a part at a time as they are read, the job's runs in
// place for the data track, so that neither the core nor the worker holds the file whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/disc_patch.h"
#include "image/image_forms.h"

// How far the streamed files of one new image are, in bytes, for the page's progress bar.
struct Stream_progress {
    uint64_t done = 0;
    uint64_t total = 0;
};

// Hands file (one with read, no from) to the worker as its file number; runs go into it when
// it is the data track. Throws "Cannot read the image: " picked when its bytes cannot be read.
void stream_new_image_file(const New_image_file& file, int number, const Disc_patch& patch,
                           Stream_progress& progress, const std::string& picked);

// The runs' new bytes that fall into bytes, which lie at offset of the data track's file.
void apply_runs(const Disc_patch& patch, uint64_t offset, std::span<uint8_t> bytes);
