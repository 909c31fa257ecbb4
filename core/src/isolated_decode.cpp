/*
 * Decodes SVG drawings in a child process, so that a crash, a hang or runaway memory use in the
 * renderer ends the child and not the program. The file holds both ends of the exchange. The
 * parent passes the source and the options as arguments and runs the child under a deadline and,
 * where possible, a memory limit. The child decodes and writes a small header and the raw pixels
 * to stdout, or a reason to stderr with an exit code. Argument order, header layout and exit codes
 * must therefore change on both sides together. The program to run has to be set first; until then
 * nothing is sent to a child.
 */
#include "core/isolated_decode.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>

#include "core/conv_options.hpp"
#include "platform/process.hpp"

namespace core {

namespace fs = std::filesystem;
using namespace tlib::image;

namespace {

constexpr std::string_view FRAME_MAGIC = "QVPX";
// Four bytes of magic, then width and height at four bytes each.
constexpr std::size_t HEADER_BYTES = 12;
// Rendering a large drawing takes a while; a drawing that takes longer than this is hostile.
constexpr std::chrono::milliseconds BASE_DEADLINE{20'000};
constexpr std::uint64_t DEADLINE_BYTES_PER_SECOND = 256 * 1024;
// The pixels, the drawing's tree and the renderer's own surfaces.
constexpr std::uint64_t MEMORY_OVERHEAD = 1ull << 30;
// The parent shows the child's own reason for this code; any other failing code is reported as a
// crash.
constexpr int EXIT_DECODE_FAILED = 1;
constexpr int EXIT_BAD_ARGUMENTS = 2;

// Guards child_program, which may be set while other threads decode.
std::mutex program_lock;
fs::path child_program;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of address space up front: no limit can apply.
constexpr bool ADDRESS_LIMIT_WORKS = false;
#else
constexpr bool ADDRESS_LIMIT_WORKS = true;
#endif

// Lowest byte first, whatever the machine; get_u32 reads the same order.
void put_u32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get_u32(const std::uint8_t* p) {
  // The top byte is widened before the shift: as an int, a value from 128 up would not fit when
  // shifted by 24.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

// The whole text must be a number in T's range: "12x", an empty text and an overflow all fail.
template <class T>
bool parse(const std::string& text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A pipe may take fewer bytes than offered, so this goes on until everything is out. A signal
// before any byte was written is no failure.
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

}  // namespace

void set_isolated_decoder_program(fs::path program) {
  std::lock_guard lock(program_lock);
  child_program = std::move(program);
}

// False while no program is set, which keeps decoding in this process.
bool decodes_in_child(ImageKind kind) {
  if (kind != ImageKind::Svg) return false;
  std::lock_guard lock(program_lock);
  return !child_program.empty();
}

ImageResult<DecodedImage> decode_in_child(const fs::path& source, const DecodeOptions& options) {
  fs::path program;
  {
    // Copied under the lock and used after it, so that a long decode does not block other threads.
    std::lock_guard lock(program_lock);
    program = child_program;
  }
  std::error_code ec;
  const std::uint64_t size = fs::file_size(source, ec);
  platform::ProcessOptions run;
  // RGBA takes four bytes a pixel, so this is the largest valid answer. With max_pixels at 2^28
  // that is 1 GiB and 12 bytes.
  run.capture_stdout_max = options.max_pixels * 4 + HEADER_BYTES;
  // A 1 MiB drawing gets 20 + 4 = 24 s. An unreadable size adds nothing, and the child then
  // reports the real error.
  run.deadline = BASE_DEADLINE + std::chrono::milliseconds(ec ? 0 : size * 1000 / DEADLINE_BYTES_PER_SECOND);
  // Eight bytes a pixel leave room for two full RGBA copies besides the overhead.
  if (ADDRESS_LIMIT_WORKS) run.memory_limit = options.max_pixels * 8 + MEMORY_OVERHEAD;
  // The first word names the job. The seven after it are what serve_isolated_decode reads as
  // args[0] to args[6], in this order.
  const std::vector<std::string> args = {
      std::string(ISOLATED_DECODE_ROAD), source.string(),
      std::to_string(static_cast<std::uint32_t>(options.svg_fit)), std::to_string(options.fit_size),
      std::to_string(options.fit_box_height), std::to_string(options.max_pixels), std::to_string(options.max_side),
      std::to_string(static_cast<unsigned>(options.format_hint))};
  const auto r = platform::run_process(program, args, run, [] { return cancel_requested(); });
  if (!r) {
    if (r.error().code == std::errc::timed_out) return std::unexpected(ImageError::decoding("the renderer took too long"));
    if (r.error().code == std::errc::operation_canceled) return std::unexpected(ImageError::encoding("취소"));
    return std::unexpected(ImageError::decoding("the renderer failed: " + r.error().message));
  }
  if (r->exit_code == EXIT_DECODE_FAILED)
    return std::unexpected(ImageError::decoding(r->last_stderr_line.empty() ? "the renderer gave up"
                                                                            : r->last_stderr_line));
  if (!r->ok()) {
    return std::unexpected(ImageError::decoding("the renderer crashed (status " + std::to_string(r->exit_code) +
                                                ") on this file"));
  }
  const Bytes& out = r->stdout_bytes;
  // The size is tested before the magic, so a short answer is never read past its end.
  if (out.size() < HEADER_BYTES || std::memcmp(out.data(), FRAME_MAGIC.data(), 4) != 0)
    return std::unexpected(ImageError::decoding("the renderer's answer is malformed"));
  DecodedImage image;
  image.width = get_u32(out.data() + 4);
  image.height = get_u32(out.data() + 8);
  // The pixels must fill the rest exactly: a 2 by 3 image needs 24 bytes, so 36 in all. The
  // product is taken in 64 bits, since two 32-bit sides can pass 32 bits.
  if (std::uint64_t{image.width} * image.height * 4 != out.size() - HEADER_BYTES)
    return std::unexpected(ImageError::decoding("the renderer's answer is malformed"));
  image.pixels.assign(out.begin() + HEADER_BYTES, out.end());
  image.pixel_format = "RGBA32";
  image.from_vector = true;
  image.kind = static_cast<std::uint8_t>(ImageKind::Svg);
  return image;
}

// The child's side; the return value is meant as its exit code. Stdout carries the frame, so
// nothing else may be printed there.
int serve_isolated_decode(std::span<const std::string> args) {
  if (args.size() != 7) return EXIT_BAD_ARGUMENTS;
  DecodeOptions options;
  std::uint32_t fit = 0;
  unsigned hint = 0;
  // Ranges are checked before the casts below, so no value outside SvgFit and no cut-off hint gets
  // through.
  if (!parse(args[1], fit) || !parse(args[2], options.fit_size) || !parse(args[3], options.fit_box_height) ||
      !parse(args[4], options.max_pixels) || !parse(args[5], options.max_side) || !parse(args[6], hint) ||
      fit > static_cast<std::uint32_t>(SvgFit::FitInside) || hint > 0xFF)
    return EXIT_BAD_ARGUMENTS;
  options.svg_fit = static_cast<SvgFit>(fit);
  options.format_hint = static_cast<std::uint8_t>(hint);
  const auto image = load_image(args[0], options);
  if (!image) {
    // The newline ends the line that the parent picks up as the last one on stderr.
    const std::string reason = image.error().to_string() + "\n";
    write_all(STDERR_FILENO, reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size());
    return EXIT_DECODE_FAILED;
  }
  Bytes header(FRAME_MAGIC.begin(), FRAME_MAGIC.end());
  put_u32(header, image->width);
  put_u32(header, image->height);
  // A frame cut short by a failed write must not end with 0, so it counts as a failed decode.
  if (!write_all(STDOUT_FILENO, header.data(), header.size()) ||
      !write_all(STDOUT_FILENO, image->pixels.data(), image->pixels.size()))
    return EXIT_DECODE_FAILED;
  return 0;
}

}  // namespace core
