#include "app/headless.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>

#include "app/conv_job.hpp"
#include "app/guarded.hpp"
#include "core/convert.hpp"
#include "core/naming.hpp"
#include "core/options_from_settings.hpp"
#include "core/work_dir.hpp"
#include "tlib_image/parallel.hpp"
#include "tlib/except/log_ring.hpp"
#include "tlib/except/module_table.hpp"
#include "tlib/except/thread_start.hpp"

namespace app {

namespace {

std::int32_t resize_size_or(std::int32_t size, std::int32_t fallback) {
  return size >= 1 && size <= MAX_RESIZE_SIDE ? size : fallback;
}

void start_stdin_watcher(std::unique_ptr<LineReader> reader) {
  auto thread = tlib::except::start_thread("conv-stdin", [r = std::shared_ptr<LineReader>(std::move(reader))] {
    watch_stdin_close(*r);
  });
  // Without a watcher nobody can cancel, but the run itself still works.
  if (thread) pthread_detach(*thread);
}

struct Counts {
  std::uint64_t ok = 0;
  std::uint64_t fail = 0;
};

// The protocol line on standard output; for a failure, the file and the reason on standard error.
void report_file(Counts& counts, std::uint64_t index, const std::filesystem::path& path,
                 const core::ConvResult<>& result) {
  ++(result ? counts.ok : counts.fail);
  write_stdout_line((result ? "OK " : "FAIL ") + std::to_string(index));
  if (!result) write_stderr_line(failure_line(path, result.error()));
}

Counts fail_each(const core::InputList& list) {
  Counts counts;
  const core::ConvResult<> refused = core::conv_failure("the output format name is not a plain name");
  for (std::uint64_t i = 0; i < list.entries.size() && !core::cancel_requested(); ++i)
    report_file(counts, i, list.entries[i].path, refused);
  return counts;
}

// One document from every entry; all lines come once it is committed or has failed.
Counts assemble_all(const core::InputList& list, const core::ConvOptions& options) {
  const auto entries = job_entries_from(list);
  const auto committed = run_guarded([&] { return assemble_one_document(entries, options, {}); });
  tlib::except::refresh_module_table();
  Counts counts;
  for (std::uint64_t i = 0; i < entries.size(); ++i) report_file(counts, i, entries[i].path, committed);
  return counts;
}

// One line per file as it finishes; the files a cancellation leaves out get none.
Counts convert_each(const core::InputList& list, const core::ConvOptions& options) {
  Counts counts;
  for (std::uint64_t i = 0; i < list.entries.size(); ++i) {
    if (core::cancel_requested()) break;
    const core::InputEntry& entry = list.entries[i];
    const auto converted = run_guarded([&] { return core::convert_file(entry.path, entry.format, options); });
    if (core::is_pdf_format(entry.format)) tlib::except::refresh_module_table();
    report_file(counts, i, entry.path, converted);
  }
  return counts;
}

}  // namespace

core::ConvOptions headless_options(const core::Settings& settings, std::string format) {
  core::ConvOptions options;
  options.quality = core::read_quality(settings, format);
  options.format = std::move(format);
  switch (core::setting_int(settings, "resize", 0)) {
    case 1:
      options.resize_mode = core::RESIZE_TO_WIDTH;
      options.resize_size = resize_size_or(core::setting_int(settings, "resize_w", DEFAULT_RESIZE_WIDTH),
                                           DEFAULT_RESIZE_WIDTH);
      break;
    case 2:
      options.resize_mode = core::RESIZE_TO_HEIGHT;
      options.resize_size = resize_size_or(core::setting_int(settings, "resize_h", DEFAULT_RESIZE_HEIGHT),
                                           DEFAULT_RESIZE_HEIGHT);
      break;
    default:
      break;
  }
  options.rename = core::read_rename_options(settings);
  if (auto* sequence = std::get_if<core::Sequence>(&options.rename)) sequence->counter = core::new_sequence_counter();
  options.subfolder = core::read_save_subfolder(settings);
  options.out_folder.clear();
  options.force_magick = false;
  return options;
}

std::string failure_line(const std::filesystem::path& path, const core::ConvError& error) {
  const std::string name = path.string();
  std::string_view reason = error.reason;
  // Reasons from file operations often start with the path already.
  if (reason.size() > name.size() + 2 && reason.starts_with(name) && reason.substr(name.size(), 2) == ": ")
    reason.remove_prefix(name.size() + 2);
  return core::one_line(name + ": " + std::string(reason));
}

bool is_plain_format_name(std::string_view format) {
  constexpr std::size_t MAX_FORMAT_NAME = 16;
  if (format.empty() || format.size() > MAX_FORMAT_NAME) return false;
  for (char c : format) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

bool read_input_list(LineReader& reader, std::vector<std::string>& paths) {
  for (;;) {
    auto line = reader.next_line();
    if (line.status == LineReader::Status::End) return false;
    if (line.status != LineReader::Status::Line || line.text.empty()) return true;
    paths.push_back(std::move(line.text));
  }
}

void watch_stdin_close(LineReader& reader) {
  // Nothing after the list is kept, so lines of any length pass; only their UTF-8 is checked.
  Utf8Validator utf8;
  bool valid = utf8.feed(reader.take_buffered());
  char chunk[16 * 1024];
  while (valid) {
    const ssize_t n = ::read(reader.fd(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    valid = utf8.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
  }
  core::CANCEL_REQUESTED.exchange(1);
}

int run_headless(const std::optional<std::string>& format) {
  if (!format || format->empty()) {
    write_stdout_line("DONE 0 0 0");
    return 1;
  }

  std::vector<std::string> paths;
  auto reader = std::make_unique<LineReader>(STDIN_FILENO);
  const bool input_open = read_input_list(*reader, paths);
  // Input that ended with the list has already asked for cancellation; deciding it here
  // rather than in the watcher keeps a quick first file from racing past it.
  core::CANCEL_REQUESTED.exchange(input_open ? 0 : 1);
  if (input_open) start_stdin_watcher(std::move(reader));
  core::sweep_stale_work_dirs();
  core::InputList list;
  for (const auto& path : paths) {
    // A list whose input already ended stands as read; a cancel from the watch stops here.
    if (input_open && core::cancel_requested()) break;
    core::add_input_path(list, std::filesystem::path(path), false);
  }

  const core::Settings settings = core::load_settings();
  const core::ConvOptions options = headless_options(settings, *format);
  tlib::image::set_thread_cap(core::read_thread_cap(settings));

  // Paths compare exactly on this system, so folders are told apart byte for byte.
  std::set<std::string> folders;
  for (const auto& entry : list.entries) {
    const auto folder = core::output_folder_for(entry.path, options);
    if (folders.insert(folder.native()).second) core::cleanup_stale_temp(folder);
  }

  const std::uint64_t total = list.entries.size();
  tlib::except::log_line("conv " + *format + " " + std::to_string(total) + " files");
  write_stdout_line("TOTAL " + std::to_string(total));

  // The engine names outputs and stage files after the format; a name with a separator in it
  // would put them outside their folders, so such a run fails every file instead.
  Counts counts;
  if (!is_plain_format_name(*format))
    counts = fail_each(list);
  else if (total != 0 && core::is_pdf_format(*format))
    counts = assemble_all(list, options);
  else
    counts = convert_each(list, options);

  const bool cancelled = core::cancel_requested();
  write_stdout_line("DONE " + std::to_string(counts.ok) + " " + std::to_string(counts.fail) + " " +
                    (cancelled ? "1" : "0"));
  return cancelled || counts.fail != 0 || counts.ok != total ? 1 : 0;
}

}  // namespace app
