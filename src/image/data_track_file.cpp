/*
 * Opens a data track that is a file of its own and keeps it open for as long as the returned
 * object lives. The constructor does the work: it sweeps the folder, then takes the writing or the
 * reading path, which play the undo journal back after and before their own open respectively.
 * Later, disc() serves reads in both cases, while in_place() hands out the same file only when it
 * was opened for writing.
 */
#include "image/data_track_file.h"

#include <stdexcept>

#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/leftovers.h"
#include "image/paths.h"
#include "image/undo_journal.h"

namespace {

class Opened_track_file : public Opened_disc {
  public:
    Opened_track_file(const Image_source& source, const Disc_request& request) {
        // Every command that takes an image uses its folder: what killed jobs left there goes.
        sweep_leftovers(undo_journal_path(source.data_path).parent_path());
        if (request.access == Image_access::read_write) {
            open_for_writing(source);
        } else {
            open_for_reading(source, request.read_lock);
        }
    }

    const Disc_file& disc() const override { return *file_; }
    Disc_file_on_disk* in_place() override { return writes_ ? file_.get() : nullptr; }

  private:
    void open_for_writing(const Image_source& source) {
        try {
            file_ = std::make_unique<Disc_file_on_disk>(source.data_path, Open_mode::read_write);
        } catch (const std::runtime_error& error) {
            // Only a plain failure to open a read-only file changes its type here; other failures,
            // such as a special file or an unreadable size, go on as they were thrown.
            if (error.what() == cannot_open_message(source.data_path) &&
                is_read_only_file(path_from_utf8(source.data_path))) {
                throw Read_only_image_error(error.what());
            }
            throw;
        }
        if (!file_->try_lock(Lock_kind::exclusive)) {
            throw std::runtime_error(image_in_use_message(source.picked));
        }
        // Goes through the handle that already holds the exclusive lock, so no second open of the
        // image is needed.
        notice_ = play_back_undo_journal(source.data_path, file_->handle(), true, source.picked);
        writes_ = true;
    }

    void open_for_reading(const Image_source& source, Read_lock read_lock) {
        notice_ = play_back_undo_journal(source.data_path, source.picked);
        file_ = std::make_unique<Disc_file_on_disk>(source.data_path, Open_mode::read);
        if (read_lock == Read_lock::shared && !file_->try_lock(Lock_kind::shared)) {
            throw std::runtime_error(image_in_use_message(source.picked));
        }
    }

    // Set by either open function before the constructor returns, so disc() can dereference it
    // untested.
    std::unique_ptr<Disc_file_on_disk> file_;
    bool writes_ = false;
};

}  // namespace

std::unique_ptr<Disc_file> read_data_track_file(const Image_source&,
                                                std::unique_ptr<Disc_file> file) {
    return file;
}

std::unique_ptr<Opened_disc> open_data_track_file(const Image_source& source,
                                                  const Disc_request& request) {
    return std::make_unique<Opened_track_file>(source, request);
}
