// The headless "/conv FORMAT" mode: paths on standard input, progress lines on standard output.
#pragma once

#include <optional>
#include <string>

#include "app/std_streams.hpp"
#include "core/conv_error.hpp"
#include "core/conv_options.hpp"
#include "core/input_list.hpp"
#include "core/settings.hpp"

namespace app {

inline constexpr std::int32_t MAX_RESIZE_SIDE = 30000;
inline constexpr std::int32_t DEFAULT_RESIZE_WIDTH = 640;
inline constexpr std::int32_t DEFAULT_RESIZE_HEIGHT = 540;

// The options of one headless run: results beside each source (or in its sub-folder), never
// ImageMagick by force; a Sequence rename gets a fresh counter.
core::ConvOptions headless_options(const core::Settings& settings, std::string format);

// Reads paths until the empty line, the end of input, a read error or a line that is not UTF-8.
// False when the list ran to the end of the input, which has therefore closed already. The
// paths are expanded into the list afterwards, with the cancel watch already running: a path
// can take long to look at (a slow mount, a huge folder).
bool read_input_list(LineReader& reader, std::vector<std::string>& paths);

// Reads and drops everything after the list; when the input ends, fails or stops being UTF-8,
// sets CANCEL_REQUESTED. The body of the watcher thread.
void watch_stdin_close(LineReader& reader);

// A format name the engine can turn into a file extension without leaving the output folder:
// 1 to 16 ASCII letters and digits.
bool is_plain_format_name(std::string_view format);
// The standard-error line for a failed file: its path, then the reason, as one line of UTF-8.
std::string failure_line(const std::filesystem::path& path, const core::ConvError& error);

// The whole mode; the result is the process's exit code.
int run_headless(const std::optional<std::string>& format);

}  // namespace app
