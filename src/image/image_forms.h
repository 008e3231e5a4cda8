// The forms a picked disc image comes in, as a table of rows. A row says everything about its
// form: how it is recognised, where its data track lies, how it opens to a Disc_file, its
// suffixes and companion files, how a new image of it is planned, and its end step. A new form
// is one row in image_forms() and one unit (image_form_*.cpp).
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/disc_file.h"
#include "image/disc_file_on_disk.h"
#include "image/disc_image.h"
#include "image/disc_patch.h"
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

// How a job's disc is shared while it is open: a job that only reads may hold a shared lock,
// so that a job writing in place (exclusive lock) cannot change the disc meanwhile.
enum class Read_lock { none, shared };

// What a job asks of the disc it opens.
struct Disc_request {
    Disc_request(Image_access access = Image_access::read_only,
                 Read_lock read_lock = Read_lock::none, Image_progress progress = {})
        : access(access), read_lock(read_lock), progress(std::move(progress)) {}

    Image_access access;
    Read_lock read_lock;
    Image_progress progress;
};

// A pick opened for one job, from opening to the end.
class Opened_disc {
  public:
    virtual ~Opened_disc() = default;
    // What the job reads.
    virtual const Disc_file& disc() const = 0;
    // The file a job in place writes, its undo journal beside it; null when opened to read.
    virtual Disc_file_on_disk* in_place() = 0;
    // The form's end step after a job in place has written (a CHD made again and renamed over
    // the original); nothing for forms whose data track is written where it lies.
    virtual void finish() {}
    // What the user is told of an interrupted job put back while opening.
    const std::optional<std::string>& notice() const { return notice_; }

  protected:
    std::optional<std::string> notice_;
};

// One file of a new image, under its final name: a copy of a file of the pick, bytes read from
// the pick another way (a track of a CHD), or a text written whole (a new cue sheet). The data
// track's copy gets the job's runs.
struct New_image_file {
    std::filesystem::path to;
    std::filesystem::path from;  // the pick's file copied whole; empty for the others
    // With from empty: size bytes, read by read (false when they cannot all be read); without
    // read, text.
    std::function<bool(uint64_t offset, std::span<uint8_t> out)> read;
    uint64_t size = 0;
    std::string text;
    bool data_track = false;

    static New_image_file copy(std::filesystem::path to, std::filesystem::path from,
                               bool data_track = false) {
        New_image_file file;
        file.to = std::move(to);
        file.from = std::move(from);
        file.data_track = data_track;
        return file;
    }
    static New_image_file written(std::filesystem::path to, std::string text) {
        New_image_file file;
        file.to = std::move(to);
        file.text = std::move(text);
        return file;
    }
};

class Opened_disc;

// The files --output NEW writes for a pick, in the order they take their names (NEW last), so
// that a crash never leaves NEW naming files that are not whole. A form that a tool makes (a
// CHD) has no files but make, which writes the new image from the job's opened disc with the
// patch's runs at made (a free name beside NEW), verified and synced.
struct New_image_plan {
    std::vector<New_image_file> files;
    std::function<void(Opened_disc& disc, const Disc_patch& patch,
                       const std::filesystem::path& made)>
        make;
    // Room make takes beside NEW.
    uint64_t made_bytes = 0;
};

struct Image_form {
    // The suffixes of the pick, lower case with the dot, for pickers.
    std::span<const std::string_view> suffixes = {};
    // The suffixes of the other files a pick of this form names (a cue sheet's tracks), which
    // a picker has to take together with it.
    std::span<const std::string_view> companions = {};
    // For a form that only a program writes (a CHD): the suffix of the new image a front end
    // that runs no program makes instead; empty for the others.
    std::string_view converts_to = {};
    bool (*recognises)(const Pick_probe& probe) = nullptr;
    // Where the data track lies and how its sectors lie. Throws the form's own messages.
    Image_source (*resolve)(const Pick_probe& probe) = nullptr;
    // What `krvrand info` says after "Format: ", from the disc that open or read gave.
    std::string (*describe)(const Image_source& source, const Disc_file& disc) = nullptr;
    // What a front end tells the player it found in the pick before a job, from the disc that
    // read gave: the form and the data track's file ("Cue sheet with 2 tracks: data track
    // game (Track 1).bin"); null where describe says it.
    std::string (*summary)(const Image_source& source, const Disc_file& disc) = nullptr;
    // The data track's disc from the bytes of source.data_path, however a front end reaches
    // them (a browser's file); null for a form that needs a program of this machine.
    std::unique_ptr<Disc_file> (*read)(const Image_source& source,
                                       std::unique_ptr<Disc_file> file) = nullptr;
    // The disc for a job on this machine, to read or to write in place. Throws the open, in-use
    // and journal messages; nothing changed.
    std::unique_ptr<Opened_disc> (*open)(const Image_source& source,
                                         const Disc_request& request) = nullptr;
    // A new image of the pick under new_image (its name as given); reads only the pick's
    // control file. Throws the suffix message when new_image does not fit the form, and
    // "Cannot open the file: " for a missing file.
    New_image_plan (*plan_new_image)(const Image_source& source,
                                     const std::filesystem::path& new_image) = nullptr;
};

// The forms in the order they are tried; the first that recognises the probe takes the pick.
using Image_form_table = std::span<const Image_form* const>;
Image_form_table image_forms();

// The file name of the data track, escaped, and "N track(s)": the parts of the rows' summaries.
std::string data_track_file_name(const Image_source& source);
std::string track_count_text(std::size_t tracks);

// Every suffix of every form (the companions of none), each once, in the order of the table.
std::vector<std::string_view> image_suffixes(Image_form_table forms = image_forms());

// The rows, one per unit.
extern const Image_form raw_2352_form;
extern const Image_form raw_2448_form;
extern const Image_form chd_form;
extern const Image_form clone_cd_form;
extern const Image_form cue_sheet_form;
