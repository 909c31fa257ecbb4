// load_image: the whole file into memory, decoded, with the resolution its metadata states.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>

#include "decode_internal.hpp"

namespace tlib::image {

ImageError io_error_to_image_error(const std::error_code& ec) { return ImageError::io(ec.message()); }

namespace {

ImageResult<Bytes> read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(io_error_to_image_error({errno, std::system_category()}));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(io_error_to_image_error({errno, std::system_category()}));
  if (S_ISDIR(st.st_mode)) return std::unexpected(io_error_to_image_error({EISDIR, std::system_category()}));
  Bytes data;
  try {
    if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(io_error_to_image_error({errno, std::system_category()}));
      if (n == 0) break;
      data.insert(data.end(), chunk, chunk + n);
    }
  } catch (const std::bad_alloc&) {
    return std::unexpected(io_error_to_image_error({ENOMEM, std::system_category()}));
  } catch (const std::length_error&) {
    return std::unexpected(io_error_to_image_error({ENOMEM, std::system_category()}));
  }
  return data;
}

}  // namespace

ImageResult<DecodedImage> load_image(const std::filesystem::path& path, const DecodeOptions& options) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto image = decode_bytes(*bytes, options);
  if (!image) return image;
  image->dpi = read_resolution(image->kind, *bytes);
  return image;
}

}  // namespace tlib::image
