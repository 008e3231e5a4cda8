// A session opens the pick as the job's disc, with the lock its job needs.
#include <gtest/gtest.h>

#include <string>

#include "image/image_session.h"
#include "support/test_image.h"

namespace {

using krv_test::error_of;
using krv_test::Temp_folder;

// The tests compare the refusal as a whole string, so the path must appear exactly as it was
// handed to the session.
std::string in_use(const std::string& path) {
    return "The image \"" + path + "\" is in use by another job.";
}

class Image_session_lock : public testing::Test {
  protected:
    Temp_folder folder;
    // Built from folder, so folder must stay declared above it: members are initialised in
    // declaration order.
    const std::string image = krv_test::make_sample_image(folder.path()).string();
};

TEST_F(Image_session_lock, a_shared_reader_and_a_writer_exclude_each_other) {
    {
        // The writer lives until the end of this block. Only then can the shared readers below
        // open the same image.
        Image_session writer(image, Image_access::read_write);
        EXPECT_EQ(error_of([&] {
                      Image_session(image, {Image_access::read_only, Read_lock::shared});
                  }),
                  in_use(image));
        // Info and export take no lock and still read.
        Image_session reader(image, Image_access::read_only);
        EXPECT_EQ(reader.disc().size(), writer.disc().size());
    }
    // Both readers must still be alive when the writer is tried, since the refusal comes from the
    // locks they hold.
    Image_session first(image, {Image_access::read_only, Read_lock::shared});
    Image_session second(image, {Image_access::read_only, Read_lock::shared});
    EXPECT_EQ(error_of([&] { Image_session(image, Image_access::read_write); }), in_use(image));
}

TEST_F(Image_session_lock, the_disc_is_the_checked_data_track_of_the_pick) {
    Image_session session(image, Image_access::read_write);
    EXPECT_EQ(session.source().picked, image);
    EXPECT_EQ(session.in_place_disc().path(), session.source().data_path);
    EXPECT_EQ(session.disc().size(), krv_test::read_file_bytes(image).size());
}

}  // namespace
