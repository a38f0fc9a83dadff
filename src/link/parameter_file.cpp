/*
 * Converts the parameter image to and from the 463-byte little-endian file layout, and moves it
 * between disk and the program's one image. image_to_bytes and image_from_bytes walk the seven
 * blocks in the same fixed order through two cursor classes, so changing one order without the
 * other misreads every later block. Loading checks the size before touching the shared image and
 * then clears the work-time words. Saving encodes the shared image and maps the platform save
 * statuses onto image_file_status_t.
 */
#include "link/parameter_file.h"

#include "link/controller_link.h"
#include "platform/regular_file.h"

namespace {

class writer_t {
  public:
    explicit writer_t(image_bytes_t& out) : out_(out) {}
    void put(std::uint32_t value, int size) {
        // Low byte first: put(0x1234, 2) stores 0x34 then 0x12. A negative int32 cast to uint32
        // keeps its two's-complement bytes.
        for (int i = 0; i < size; ++i) out_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    template <class Bytes>
    void put_bytes(const Bytes& bytes) {
        for (std::uint8_t b : bytes) out_[at_++] = b;
    }

  private:
    image_bytes_t& out_;
    std::size_t at_ = 0;
};

class reader_t {
  public:
    explicit reader_t(std::span<const std::uint8_t> in) : in_(in) {}
    std::uint32_t get(int size) {
        std::uint32_t value = 0;
        // Mirrors put: the bytes 0x34, 0x12 give 0x1234. The caller casts 4-byte values back to
        // int32, which restores negative words.
        for (int i = 0; i < size; ++i) value |= std::uint32_t{in_[at_++]} << (8 * i);
        return value;
    }
    template <class Bytes>
    void get_bytes(Bytes& bytes) {
        for (std::uint8_t& b : bytes) b = in_[at_++];
    }

  private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

}  // namespace

// 64 x 4 + 16 x 2 + 17 x 4 + 84 + 12 + 6 + 5 = 463 bytes, so the writer fills the array exactly.
image_bytes_t image_to_bytes(const ParameterImage& image) {
    image_bytes_t out{};
    writer_t w(out);
    for (std::int32_t v : image.param_words) w.put(static_cast<std::uint32_t>(v), 4);
    for (std::uint16_t v : image.extra_words) w.put(v, 2);
    for (std::int32_t v : image.axis_points) w.put(static_cast<std::uint32_t>(v), 4);
    w.put_bytes(image.map3d);
    w.put_bytes(image.map2d);
    w.put_bytes(image.map_gas_values);
    w.put_bytes(image.map_gas_points);
    return out;
}

bool image_from_bytes(std::span<const std::uint8_t> bytes, ParameterImage& image) {
    // This size check is what keeps the reader, which checks no bounds itself, within the span.
    // Decoding into a local and assigning only at the end leaves image untouched when the check
    // fails.
    if (bytes.size() != parameter_file_size) return false;
    ParameterImage decoded;
    reader_t r(bytes);
    for (std::int32_t& v : decoded.param_words) v = static_cast<std::int32_t>(r.get(4));
    for (std::uint16_t& v : decoded.extra_words) v = static_cast<std::uint16_t>(r.get(2));
    for (std::int32_t& v : decoded.axis_points) v = static_cast<std::int32_t>(r.get(4));
    r.get_bytes(decoded.map3d);
    r.get_bytes(decoded.map2d);
    r.get_bytes(decoded.map_gas_values);
    r.get_bytes(decoded.map_gas_points);
    image = decoded;
    return true;
}

image_file_status_t load_image_file(const std::filesystem::path& path) {
    // One byte more than a parameter file holds shows a file that is too long.
    std::string bytes;
    switch (read_regular_file(path, bytes, nullptr, parameter_file_size + 1)) {
        case regular_file_status_t::ok:
            break;
        case regular_file_status_t::too_large:
            return image_file_status_t::wrong_size;
        case regular_file_status_t::missing:
        case regular_file_status_t::cannot_open:
            return image_file_status_t::cannot_open;
        case regular_file_status_t::not_regular:
        case regular_file_status_t::read_failed:
            return image_file_status_t::read_failed;
    }
    // Catches short files, including empty ones. Over-long files were already reported as
    // too_large.
    if (std::size_t(bytes.size()) != parameter_file_size) return image_file_status_t::wrong_size;

    ParameterImage& image = parameter_image();
    image_from_bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), parameter_file_size), image);
    // Words 35-38 are zeroed after decoding, whatever the file held.
    for (int i = param_word::work_time_first; i <= param_word::work_time_last; ++i) {
        image.param_words[i] = 0;
    }
    return image_file_status_t::ok;
}

image_file_status_t save_image_file(const std::filesystem::path& path, std::string* error) {
    const image_bytes_t bytes = image_to_bytes(parameter_image());
    switch (save_regular_file(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error)) {
        case save_file_status_t::ok:
            return image_file_status_t::ok;
        case save_file_status_t::cannot_create:
            return image_file_status_t::cannot_open;
        case save_file_status_t::not_regular:
        case save_file_status_t::read_only:
        case save_file_status_t::write_failed:
            break;
    }
    return image_file_status_t::write_failed;
}

std::filesystem::path factory_template_path(const std::filesystem::path& program_dir) {
    // Duro is checked first, and a controller of neither family gives an empty path.
    if (is_duro_family()) return program_dir / duro_template_name;
    if (is_pikar_family()) return program_dir / pikar_template_name;
    return {};
}
