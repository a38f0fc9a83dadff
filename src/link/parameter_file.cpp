#include "link/parameter_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "link/controller_link.h"

namespace {

class writer_t {
  public:
    explicit writer_t(image_bytes_t& out) : out_(out) {}
    void put(std::uint32_t value, int size) {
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

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Looked at by name before anything is opened, following links as opening would. What cannot
// be looked at is left to the opening to report.
bool is_regular_or_missing(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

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
    // Only a regular file is read: a named pipe would block the program until some other
    // program wrote to it, and a device may never end. Opened without blocking, and checked on
    // what was opened, so a name replaced meanwhile is caught as well.
    if (!is_regular_or_missing(path)) return image_file_status_t::read_failed;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return image_file_status_t::cannot_open;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return image_file_status_t::read_failed;
    }
    // One byte more than a parameter file holds shows a file that is too long.
    std::array<std::uint8_t, parameter_file_size + 1> buffer{};
    std::size_t got = 0;
    bool read_error = false;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) read_error = true;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (read_error) return image_file_status_t::read_failed;
    if (got != parameter_file_size) return image_file_status_t::wrong_size;

    ParameterImage& image = parameter_image();
    image_from_bytes(std::span(buffer.data(), parameter_file_size), image);
    for (int i = param_word::work_time_first; i <= param_word::work_time_last; ++i) {
        image.param_words[i] = 0;
    }
    return image_file_status_t::ok;
}

image_file_status_t save_image_file(const std::filesystem::path& path) {
    // The new file takes the old one's name; a pipe, a device or a folder of that name is not
    // the installer's parameter file and is never replaced.
    if (!is_regular_or_missing(path)) return image_file_status_t::write_failed;
    const image_bytes_t bytes = image_to_bytes(parameter_image());
    std::filesystem::path temp = path;
    temp += ".tmp" + std::to_string(::getpid());
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return image_file_status_t::cannot_open;
    bool written = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return image_file_status_t::write_failed;
    }
    return image_file_status_t::ok;
}

std::filesystem::path factory_template_path(const std::filesystem::path& program_dir) {
    if (is_duro_family()) return program_dir / duro_template_name;
    if (is_pikar_family()) return program_dir / pikar_template_name;
    return {};
}
