/*
 * Checks the binary parameter file: the fixed byte layout that image_to_bytes gives each block,
 * its round trip through image_from_bytes, saving and loading in a temporary folder unique to the
 * process, the status returned for wrong sizes and for missing or unusable paths, and the factory
 * template chosen by controller type. SetUp loads the global image with values that differ for
 * every block, so a misplaced block shows up as a wrong byte. Every refused load must leave that
 * image unchanged.
 */
#include "link/parameter_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "link/controller_link.h"
#include "link/parameter_image.h"

namespace fs = std::filesystem;

namespace {

// Gives each block its own value range and makes word 3 negative, so offsets, byte order and sign
// handling can all be checked from one image.
ParameterImage distinct_image() {
    ParameterImage image;
    for (int i = 0; i < 64; ++i) image.param_words[i] = 0x0100 + i;
    image.param_words[3] = -2;
    for (int i = 0; i < 16; ++i) image.extra_words[i] = static_cast<std::uint16_t>(0xE000 + i);
    for (int i = 0; i < 17; ++i) image.axis_points[i] = 0x00AB0000 + i;
    for (int k = 0; k < 84; ++k) image.map3d[k] = static_cast<std::uint8_t>(k);
    for (int e = 0; e < 12; ++e) image.map2d[e] = static_cast<std::uint8_t>(200 + e);
    for (int e = 0; e < 6; ++e) image.map_gas_values[e] = static_cast<std::uint8_t>(90 + e);
    image.map_gas_points = {1, 2, 3, 4, 5};
    return image;
}

// Reads a little-endian 32-bit value. The top byte is widened to unsigned before its 24-bit shift,
// because a promoted int would carry a byte of 0x80 or more into the sign bit.
std::uint32_t le32(const image_bytes_t& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

class ParameterFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel runs apart. Removing the folder first clears anything left
        // over from an aborted run.
        dir = fs::temp_directory_path() / ("lantera-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        parameter_image() = distinct_image();
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write_file(const char* name, std::size_t size, std::uint8_t fill) {
        const fs::path path = dir / name;
        std::ofstream out(path, std::ios::binary);
        const std::vector<char> bytes(size, static_cast<char>(fill));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path dir;
};

TEST_F(ParameterFiles, LayTheBlocksOutInTheirOrder) {
    const image_bytes_t b = image_to_bytes(parameter_image());
    // Layout of the 463 bytes: 64 words × 4 at 0, 16 extra words × 2 at 256 (low byte first, so
    // 0xE000 gives 00 E0), 17 axis points × 4 at 288, 84 map3d bytes at 356 in rows of 7, 12 map2d
    // bytes at 440, 6 gas values at 452, and 5 gas points at 458 to 462.
    EXPECT_EQ(le32(b, 0), 0x0100u);
    EXPECT_EQ(le32(b, 4 * 63), 0x013Fu);
    EXPECT_EQ(le32(b, 4 * 3), 0xFFFFFFFEu);  // a negative setting keeps its upper bits
    EXPECT_EQ(b[256], 0x00);
    EXPECT_EQ(b[257], 0xE0);
    EXPECT_EQ(b[256 + 30], 0x0F);
    EXPECT_EQ(le32(b, 288), 0x00AB0000u);
    EXPECT_EQ(le32(b, 288 + 4 * 16), 0x00AB0010u);
    EXPECT_EQ(b[356], 0);
    EXPECT_EQ(b[356 + 7], 7);  // row 1, column 0
    EXPECT_EQ(b[356 + 83], 83);
    EXPECT_EQ(b[440], 200);
    EXPECT_EQ(b[451], 211);
    EXPECT_EQ(b[452], 90);
    EXPECT_EQ(b[457], 95);
    EXPECT_EQ(b[458], 1);
    EXPECT_EQ(b[462], 5);

    ParameterImage back;
    // Decoding and encoding again gives the same bytes, and the negative word comes back as -2,
    // not as its unsigned pattern.
    ASSERT_TRUE(image_from_bytes(b, back));
    EXPECT_EQ(image_to_bytes(back), b);
    EXPECT_EQ(back.param_words[3], -2);
}

TEST_F(ParameterFiles, SaveAndLoadAgain) {
    const fs::path path = dir / "car.eep";
    ASSERT_EQ(save_image_file(path), image_file_status_t::ok);
    EXPECT_EQ(fs::file_size(path), parameter_file_size);
    // Exactly one entry in the folder means the save left no temporary or partial file next to the
    // result.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    const ParameterImage saved = parameter_image();
    parameter_image() = ParameterImage{};
    ASSERT_EQ(load_image_file(path), image_file_status_t::ok);
    for (int i = 0; i < 64; ++i) {
        // After a load, words 35 to 38 read as zero instead of the saved values. Every other word
        // and block must match what was saved.
        const bool work_time = i >= 35 && i <= 38;
        EXPECT_EQ(parameter_image().param_words[i], work_time ? 0 : saved.param_words[i]) << i;
    }
    EXPECT_EQ(parameter_image().extra_words, saved.extra_words);
    EXPECT_EQ(parameter_image().axis_points, saved.axis_points);
    EXPECT_EQ(parameter_image().map3d, saved.map3d);
    EXPECT_EQ(parameter_image().map_gas_points, saved.map_gas_points);
}

TEST_F(ParameterFiles, RefuseAFileThatIsNotAParameterFile) {
    const image_bytes_t before = image_to_bytes(parameter_image());
    const struct {
        const char* name;
        fs::path path;
        image_file_status_t status;
    } cases[] = {
        {"empty", write_file("empty.eep", 0, 0), image_file_status_t::wrong_size},
        {"one byte short", write_file("short.eep", 462, 0x11), image_file_status_t::wrong_size},
        {"one byte long", write_file("long.eep", 464, 0x11), image_file_status_t::wrong_size},
        {"much longer", write_file("big.ecu", 100000, 0x11), image_file_status_t::wrong_size},
        {"missing", dir / "none.eep", image_file_status_t::cannot_open},
        {"a folder", dir, image_file_status_t::read_failed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load_image_file(c.path), c.status) << c.name;
        // Each refused load leaves the image byte for byte as it was.
        EXPECT_EQ(image_to_bytes(parameter_image()), before) << c.name;
    }
}

TEST_F(ParameterFiles, ReportAFailedSaveAndLeaveNothingBehind) {
    // A missing parent folder fails at open. A folder that already holds the file's name fails at
    // write, and it must survive with nothing created beside it.
    EXPECT_EQ(save_image_file(dir / "no-such-folder" / "car.ecu"),
              image_file_status_t::cannot_open);
    // A folder in the file's place cannot be replaced by a file.
    fs::create_directory(dir / "taken.ecu");
    EXPECT_EQ(save_image_file(dir / "taken.ecu"), image_file_status_t::write_failed);
    EXPECT_TRUE(fs::is_directory(dir / "taken.ecu"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ParameterFiles, ReplaceAnExistingFileWhole) {
    const fs::path path = write_file("car.ecu", 1000, 0x55);
    // A longer existing file is replaced whole and ends up exactly parameter_file_size long, with
    // no leftover tail.
    ASSERT_EQ(save_image_file(path), image_file_status_t::ok);
    EXPECT_EQ(fs::file_size(path), parameter_file_size);
}

TEST_F(ParameterFiles, PickTheTemplateOfTheFamily) {
    // The template name follows the controller family inside the given folder. A type that is
    // neither family's default gets an empty path.
    controller_link().controller_type = duro_default_type;
    EXPECT_EQ(factory_template_path("/opt/lantera"), fs::path("/opt/lantera/wzorcowy_duro.ecu"));
    controller_link().controller_type = pikar_default_type;
    EXPECT_EQ(factory_template_path("/opt/lantera"), fs::path("/opt/lantera/wzorcowy_pikar.ecu"));
    controller_link().controller_type = 0x45;
    EXPECT_TRUE(factory_template_path("/opt/lantera").empty());
}
