/*
 * Turns an image into a short report: a read-only session yields the disc and its file table, each
 * data file model reads itself from them, and the figures are copied into a plain Image_info.
 * Printing is a separate step that needs only that struct and the path, not the open image.
 */
#include "cli/image_info.h"

#include "files/escaped_text.h"
#include "image/disc_image.h"
#include "image/image_session.h"
#include "jobs/data_file_models.h"

Image_info read_image_info(const std::string& image_path, const Image_progress& progress,
                           Image_form_table forms) {
    const Data_file_models models = data_file_models();
    const Image_session session(image_path, {Image_access::read_only, Read_lock::none, progress},
                                forms);
    return with_notice(session.notice(), [&] {
        const Disc_file& image = session.disc();
        const File_table table = load_file_table(image, session.source());
        Image_info info;
        info.format = format_description(session.source(), image);
        info.check_offset = check_text_offset(session.source().geometry);
        info.notice = session.notice();
        for (const auto& model : models) {
            model->read_from_image(image, table);
            Image_file_info file;
            file.name = model->file_name();
            file.index = model->get_index();
            // file.index has to be set before this line, because it picks the file's entry in the
            // table.
            file.first_sector = table.lba[file.index];
            file.sectors = model->sectors;
            file.bytes = model->size;
            file.records = model->count;
            info.files.push_back(file);
        }
        return info;
    });
}

// The word "passed" is fixed text: a failed check throws in read_image_info, so no Image_info
// comes back to print. info.notice is not printed here and is left to the caller.
void print_image_info(std::ostream& out, const std::string& image_path, const Image_info& info) {
    out << "Image: " << escaped_text(image_path) << "\n";
    out << "Format: " << info.format << "\n";
    out << "Check: passed (\"" << disc_layout::check_text << "\" at byte " << info.check_offset
        << ")\n";
    for (const auto& file : info.files) {
        out << file.name << ": index " << file.index << ", first sector " << file.first_sector
            << ", sectors " << file.sectors << ", bytes " << file.bytes << ", records "
            << file.records << "\n";
    }
}
