// The forms a picked disc image comes in, as a table: how each is recognised, where its data
// track lies, what a job opens and what is done at the end. A new form is one row here and one
// unit (image_form_*.cpp).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/disc_image.h"
#include "image/image_progress.h"
#include "image/image_source.h"

// What the recognisers look at: the pick as given and its first bytes.
struct Pick_probe {
    std::string picked;
    std::vector<uint8_t> start;
    bool whole = false;  // start holds the whole file

    bool holds(uint64_t offset, std::string_view text) const {
        return offset + text.size() <= start.size() &&
               std::memcmp(start.data() + offset, text.data(), text.size()) == 0;
    }
};

// A form's own work for one job, from opening to the end: a CHD's extracted track.
class Form_workspace {
  public:
    virtual ~Form_workspace() = default;
    // The data track the job opens, described as the pick.
    virtual const Image_source& source() const = 0;
    // After the job's last write, for a job that writes.
    virtual void finish() = 0;
};

// How a job's disc is shared while it is open; see Image_session.
enum class Read_lock { none, shared };

struct Image_form {
    Image_format format;
    bool (*recognises)(const Pick_probe& probe);
    // Where the data track lies and how its sectors lie. Throws the form's own messages.
    Image_source (*resolve)(const Pick_probe& probe);
    // Null: the job opens the data track itself and writes it in place. Otherwise the form's
    // workspace, which may lock the pick (access, read_lock) and throws its messages.
    std::unique_ptr<Form_workspace> (*open)(const Image_source& source, Image_access access,
                                            Read_lock read_lock, const Image_progress& progress);
    // What `krvrand info` says after "Format: ".
    std::string (*describe)(const Image_source& source);
};

// The forms in the order they are tried; the first that recognises the probe takes the pick.
std::span<const Image_form* const> image_forms();
const Image_form& image_form(Image_format format);

// The rows, one per unit.
extern const Image_form raw_2352_form;
extern const Image_form raw_2448_form;
extern const Image_form chd_form;
extern const Image_form clone_cd_form;
extern const Image_form cue_sheet_form;
