// Raw sector geometry and moving user data between the image and memory.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "image/sector.h"
#include "raw_fixture.h"
#include "support/ecma130_verifier.h"

namespace {

using raw_fixture::Bytes;
using raw_fixture::Counting_disc;
using raw_fixture::File_disc;

constexpr std::size_t raw_size = raw_sector::size;
// The error tests below expect messages ending in this name, so changing it means changing their
// texts as well.
const std::string image_name = "disc.bin";

// The parts have to meet without a gap: 24 + 2048 = 2072, where the tail starts, and 2072 + 280 =
// 2352. The tests below use these numbers directly.
TEST(Sector_geometry, splits_a_raw_sector_into_prefix_user_data_and_tail) {
    EXPECT_EQ(raw_sector::size, 2352u);
    EXPECT_EQ(raw_sector::user_offset, 24u);
    EXPECT_EQ(raw_sector::user_size, 2048u);
    EXPECT_EQ(raw_sector::tail_offset, 2072u);
    EXPECT_EQ(raw_sector::tail_size, 280u);
}

// Later tests judge written sectors with this checker, so it must both accept the fixture's images
// and reject damaged ones.
TEST(Sector_fixture, verifies_with_the_independent_checker) {
    const Bytes image = raw_fixture::make_image(4);
    EXPECT_TRUE(ecma130::check_image(image).empty());
    // The checker does catch a changed user byte, EDC byte, P and Q parity byte and address.
    for (std::size_t at : {100u, 2073u, 2100u, 2300u, 13u}) {
        Bytes changed = image;
        // The damage goes into sector 1 of a fresh copy each time, so exactly one fault is
        // expected and earlier changes cannot add to it.
        changed[raw_size + at] ^= 0x40;
        EXPECT_EQ(ecma130::check_image(changed).size(), 1u) << "byte " << at;
    }
}

TEST(Read_sectors, copies_the_user_data_of_each_sector_in_one_read) {
    const Bytes image = raw_fixture::make_image(6);
    Counting_disc disc(image);
    Bytes out(3 * 2048, 0xEE);
    // The position is a raw byte offset, 2 * 2352 = 4704, while the length is a count of sectors
    // and the output holds only 2048 bytes for each.
    Sector::instance()->read_sectors(disc, 2 * raw_size, 3, out.data(), image_name);
    EXPECT_EQ(out, raw_fixture::user_bytes(image, 2, 3));
    // One read for three sectors means the raw run is fetched in one piece and the user areas are
    // picked out afterwards.
    EXPECT_EQ(disc.reads, 1);
}

TEST(Read_sectors, zero_sectors_read_nothing) {
    Counting_disc disc(raw_fixture::make_image(1));
    // A null output is allowed here because no byte is to be delivered.
    Sector::instance()->read_sectors(disc, 0, 0, nullptr, image_name);
    EXPECT_EQ(disc.reads, 0);
}

TEST(Read_sectors, a_run_past_the_end_fails) {
    Counting_disc disc(raw_fixture::make_image(3));
    Bytes out(2 * 2048);
    try {
        // Sector 2 exists and sector 3 does not: the run would end at byte 9408 of an image of
        // 7056, so being partly inside is not enough.
        Sector::instance()->read_sectors(disc, 2 * raw_size, 2, out.data(), image_name);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot read the image: disc.bin");
    }
}

// Every raw byte outside the user areas of the changed sectors stays; changed sectors
// get codes that verify.
TEST(Write_sectors, changes_only_user_data_and_the_codes_of_changed_sectors) {
    const Bytes image = raw_fixture::make_image(8);
    File_disc file(image);
    Bytes in = raw_fixture::user_bytes(image, 2, 4);
    // Positions in the input count from the start of the run, which is sector 2: index 2048 + 5 is
    // user byte 5 of sector 3, raw byte 29 there.
    in[2048 * 1 + 5] ^= 0xFF;     // sector 3
    in[2048 * 3 + 2047] ^= 0x01;  // sector 5
    Sector::instance()->write_sectors(file.disc(), 2 * raw_size, 4, in.data(), in.size(),
                                      image_name);

    const Bytes after = file.bytes();
    ASSERT_EQ(after.size(), image.size());
    EXPECT_EQ(raw_fixture::user_bytes(after, 2, 4), in);
    for (std::size_t n = 0; n < 8; ++n) {
        const bool changed = n == 3 || n == 5;
        for (std::size_t i = 0; i < raw_size; ++i) {
            const bool user = i >= 24 && i < 2072;
            const bool codes = i >= 2072;
            // User bytes of the run were compared above. What remains must match the old image,
            // except the tail of sectors 3 and 5; sectors 2 and 4 are in the run but got the same
            // data, so even their codes must stay.
            if (!user && !(changed && codes)) {
                ASSERT_EQ(after[n * raw_size + i], image[n * raw_size + i])
                    << "sector " << n << " byte " << i;
            }
        }
        // The sector number is passed along because the address in the header is checked against
        // it.
        EXPECT_EQ(ecma130::check_sector(after.data() + n * raw_size, static_cast<uint32_t>(n)), "")
            << "sector " << n;
    }
    // The old codes of a changed sector no longer fit its data, so they were replaced.
    EXPECT_NE(Bytes(after.begin() + 3 * raw_size + 2072, after.begin() + 4 * raw_size),
              Bytes(image.begin() + 3 * raw_size + 2072, image.begin() + 4 * raw_size));
}

TEST(Write_sectors, writing_back_what_was_read_keeps_the_image) {
    const Bytes image = raw_fixture::make_image(5);
    File_disc file(image);
    Bytes user(5 * 2048);
    Sector::instance()->read_sectors(file.disc(), 0, 5, user.data(), image_name);
    // The input equals what the image holds, so headers and codes must come back identical as well
    // as the user data.
    Sector::instance()->write_sectors(file.disc(), 0, 5, user.data(), user.size(), image_name);
    EXPECT_EQ(file.bytes(), image);
}

TEST(Write_sectors, leaves_the_codes_of_form_2_sectors_alone) {
    // Bit 0x20 of the submode marks Form 2. Such a sector's data runs on past byte 2072, so
    // writing Form 1 codes there would overwrite data.
    const Bytes image = raw_fixture::make_image(2, 0x20 | 0x08);
    File_disc file(image);
    Bytes in(2048, 0x11);
    Sector::instance()->write_sectors(file.disc(), raw_size, 1, in.data(), in.size(), image_name);
    const Bytes after = file.bytes();
    EXPECT_EQ(raw_fixture::user_bytes(after, 1, 1), in);
    EXPECT_EQ(Bytes(after.begin() + raw_size + 2072, after.end()),
              Bytes(image.begin() + raw_size + 2072, image.end()));
}

TEST(Write_sectors, a_short_input_keeps_the_rest_of_the_run) {
    const Bytes image = raw_fixture::make_image(3);
    File_disc file(image);
    // 2148 bytes fill sector 0 and the first 100 user bytes of sector 1. The other 1948 bytes of
    // sector 1 and the whole of sector 2 have to survive.
    const Bytes in(2048 + 100, 0x42);
    Sector::instance()->write_sectors(file.disc(), 0, 3, in.data(), in.size(), image_name);
    const Bytes after = file.bytes();
    Bytes expected = raw_fixture::user_bytes(image, 0, 3);
    std::fill(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(in.size()), 0x42);
    EXPECT_EQ(raw_fixture::user_bytes(after, 0, 3), expected);
    // Sector 1 now mixes new and old bytes, so its codes must be computed over the merged data,
    // not over the input alone.
    EXPECT_TRUE(ecma130::check_image(after).empty());
    EXPECT_EQ(Bytes(after.begin() + 2 * raw_size, after.end()),
              Bytes(image.begin() + 2 * raw_size, image.end()));
}

TEST(Write_sectors, zero_sectors_touch_nothing) {
    const Bytes image = raw_fixture::make_image(1);
    File_disc file(image);
    Sector::instance()->write_sectors(file.disc(), 0, 0, nullptr, 0, image_name);
    EXPECT_EQ(file.bytes(), image);
}

TEST(Write_sectors, a_run_past_the_end_fails_and_writes_nothing) {
    const Bytes image = raw_fixture::make_image(3);
    File_disc file(image);
    const Bytes in(2 * 2048, 0x42);
    try {
        // The first sector of this run lies inside the image and could have been written before
        // the failure. The message is the one for reading, and the file must be unchanged
        // afterwards.
        Sector::instance()->write_sectors(file.disc(), 2 * raw_size, 2, in.data(), in.size(),
                                          image_name);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot read the image: disc.bin");
    }
    EXPECT_EQ(file.bytes(), image);
}

}  // namespace
