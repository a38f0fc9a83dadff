// Parameter files (.eep, and the factory templates .ecu): the parameter image's seven blocks in
// order, 463 bytes, little-endian, without header or checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "link/parameter_image.h"

constexpr std::size_t parameter_file_size = 463;
using image_bytes_t = std::array<std::uint8_t, parameter_file_size>;

image_bytes_t image_to_bytes(const ParameterImage& image);
// Decodes a file's bytes into image; false (image unchanged) unless exactly 463 bytes.
bool image_from_bytes(std::span<const std::uint8_t> bytes, ParameterImage& image);

enum class image_file_status_t {
    ok,
    cannot_open,   // missing, unreadable, or the folder cannot take a new file
    wrong_size,    // not 463 bytes: not a parameter file
    read_failed,   // reading failed, or the name is a folder, a pipe or a device
    write_failed,  // writing failed, or the name is taken by a folder, a pipe or a device
};

// Reads a parameter file into the program's image. The image changes only when the whole file
// was read and has the right size; the work-time words are then cleared, since they never come
// from a file.
image_file_status_t load_image_file(const std::filesystem::path& path);
// Writes the program's image to a file through the program's one save path: the file is
// replaced only once the new content is complete on disk, so a failed save leaves the old file
// (or none) behind and says why in *error (when given).
image_file_status_t save_image_file(const std::filesystem::path& path,
                                    std::string* error = nullptr);

// The factory template of the connected family in the program folder; empty for a controller of
// neither family.
std::filesystem::path factory_template_path(const std::filesystem::path& program_dir);
constexpr const char* duro_template_name = "wzorcowy_duro.ecu";
constexpr const char* pikar_template_name = "wzorcowy_pikar.ecu";
