// Finding the external tools, running them, and the argument lists common to every ImageMagick run.
#include "core/external_tool.hpp"

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/fs_exe.hpp"
#include "platform/process.hpp"
#include "utf8_text.hpp"

namespace core {
namespace fs = std::filesystem;

namespace {

// Every run gets at least this long, whatever the input's size.
constexpr std::chrono::milliseconds TOOL_BASE_DEADLINE{60'000};
constexpr std::chrono::milliseconds TOOL_LONGEST_DEADLINE{1'200'000};  // the policy's "time"
// Input size buys time at this rate: every full 256 KiB adds one second to the base deadline.
constexpr std::uint64_t TOOL_BYTES_PER_SECOND = 256 * 1024;

// Writes the policy file anew on each call, replacing what is there. An existing folder is no
// error, so several runs can share one work folder.
ConvResult<> write_policy(const fs::path& work_dir) {
  std::error_code ec;
  const fs::path dir = magick_config_dir(work_dir);
  fs::create_directories(dir, ec);
  if (ec) return conv_failure(dir.string() + ": " + ec.message());
  std::ofstream out(dir / "policy.xml", std::ios::binary | std::ios::trunc);
  const std::string_view text = magick_policy_xml();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffered text, so a full disk shows up in the stream state tested next.
  // Testing before the close could miss it.
  out.close();
  if (!out) return conv_failure((dir / "policy.xml").string() + ": cannot write");
  return {};
}

}  // namespace

// An empty path means the program's own folder could not be found. Callers must test for it, or
// "vendor" would be looked up relative to the current directory.
fs::path vendor_dir() {
  const auto exe_dir = platform::executable_dir();
  return exe_dir ? *exe_dir / "vendor" : fs::path();
}

// A bundled tool wins over one on PATH, so the installed set decides which version runs.
std::optional<fs::path> vendor_tool_path(const std::string& name) {
  const fs::path vendor = vendor_dir();
  if (!vendor.empty() && platform::is_executable_file(vendor / name)) return vendor / name;
  return platform::find_program_on_path(name);
}

std::optional<fs::path> magick_tool() {
  if (auto tool = vendor_tool_path("magick")) return tool;
  // Debian's ImageMagick 6 has no "magick"; its "convert" takes the same argument lists.
  return platform::find_program_on_path("convert");
}

std::optional<fs::path> cjpeg_tool() { return vendor_tool_path("cjpeg"); }

// Base time plus one second per full 256 KiB, capped. A 10 MiB input gives 60 + 40 = 100 s; from
// 285 MiB on the cap of 1200 s holds. The division comes first, so a 200 KiB file adds nothing. An
// input whose size cannot be read gets the base time.
std::chrono::milliseconds tool_deadline(const fs::path& input) {
  std::error_code ec;
  const std::uint64_t size = fs::file_size(input, ec);
  const auto extra = std::chrono::milliseconds(ec ? 0 : size / TOOL_BYTES_PER_SECOND * 1000);
  return std::min(TOOL_BASE_DEADLINE + extra, TOOL_LONGEST_DEADLINE);
}

// Success means the tool ran and ended well; whether it wrote the expected output is for the
// caller to check. Without a written policy the tool is not started at all.
ConvResult<> run_tool(const fs::path& tool, const std::vector<std::string>& args, const fs::path& work_dir,
                      std::chrono::milliseconds deadline) {
  if (auto written = write_policy(work_dir); !written) return written;
  platform::ProcessOptions options;
  options.working_dir = work_dir;
  options.deadline = deadline;
  // The first variable makes ImageMagick find the policy written above; the other two keep its
  // temporary files in the work folder.
  options.env = {{"MAGICK_CONFIGURE_PATH", magick_config_dir(work_dir).string()},
                 {"MAGICK_TEMPORARY_PATH", work_dir.string()},
                 {"MAGICK_TMPDIR", work_dir.string()}};
  const auto r = platform::run_process(tool, args, options, [] { return cancel_requested(); });
  if (!r) {
    // Cancelling and running out of time are told apart from other errors, so that a user's cancel
    // is not reported as a broken tool.
    if (r.error().code == std::errc::operation_canceled) return cancelled_failure();
    if (r.error().code == std::errc::timed_out)
      return conv_failure(tool.filename().string() + " gave no result within " +
                          std::to_string(deadline.count() / 1000) + " s and was stopped");
    return conv_failure(r.error());
  }
  if (r->ok()) return {};
  std::string reason = tool.filename().string() + " ended with status " + std::to_string(r->exit_code);
  // The tool's last line on stderr usually says why it failed, so it joins the status in the
  // message.
  if (!r->last_stderr_line.empty()) reason += ": " + r->last_stderr_line;
  return conv_failure(std::move(reason));
}

// Doubles each percent sign, so "50%.png" becomes "50%%.png" and ImageMagick does not take the
// sign for the start of a format escape in a file name.
std::string escape_percent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// Builds the front of an argument list: settings for reading, the input, then the operations on
// it. ImageMagick works from left to right, so this order matters. The caller appends what
// follows, such as the output.
std::vector<std::string> magick_args(const fs::path& source, std::string_view source_format,
                                     const ConvOptions& options, std::int32_t percent) {
  std::vector<std::string> args;
  const bool resize_by_mode =
      options.resize_mode == RESIZE_TO_WIDTH || options.resize_mode == RESIZE_TO_HEIGHT;
  if (utf8::iequals_ascii(source_format, "SVG")) {
    args.insert(args.end(), {"-background", "none"});
    // Density affects how a vector input is read, so it must stand before the input. Here it takes
    // the target size as its number: a width of 800 gives "-density 800".
    if (resize_by_mode) args.insert(args.end(), {"-density", std::to_string(options.resize_size)});
  }
  // An absolute path: a name starting with "-" is then no option, and one with a ":" no coder prefix.
  std::error_code ec;
  fs::path input = fs::absolute(source, ec);
  if (ec) input = source;
  if (utf8::iequals_ascii(options.format, "GIF") || utf8::iequals_ascii(options.format, "WEBP")) {
    args.push_back(input.string());  // every frame
  } else {
    // "[0]" picks the first frame or page, since a target other than GIF or WEBP gets one picture.
    args.push_back(escape_percent(input.string()) + "[0]");
  }
  // Turning comes before resizing, so the width or height asked for is that of the upright
  // picture.
  args.push_back("-auto-orient");
  if (options.resize_mode == RESIZE_TO_WIDTH) {
    // "800x" fixes the width and "x600" the height; ImageMagick works out the other side from the
    // aspect ratio. A percentage counts only when neither mode is set, and 0 means no resize.
    args.insert(args.end(), {"-resize", std::to_string(options.resize_size) + "x"});
  } else if (options.resize_mode == RESIZE_TO_HEIGHT) {
    args.insert(args.end(), {"-resize", "x" + std::to_string(options.resize_size)});
  } else if (percent != 0) {
    args.insert(args.end(), {"-resize", std::to_string(percent) + "%"});
  }
  return args;
}

}  // namespace core
