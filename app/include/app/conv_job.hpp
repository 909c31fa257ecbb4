// One conversion run started from the window: the job, its single worker thread and the
// one-document PDF assembly that the headless mode shares.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/worker_channel.hpp"
#include "core/conv_error.hpp"
#include "core/conv_options.hpp"
#include "core/input_list.hpp"

namespace app {

struct JobEntry {
  std::filesystem::path path;
  std::string kind;  // the format name detected when the file was listed, e.g. "PDF"
  std::uint64_t index = 0;
  bool convertible = false;  // path and kind both set; never handed to the engine otherwise
};

JobEntry make_job_entry(std::filesystem::path path, std::string kind, std::uint64_t index);
std::vector<JobEntry> job_entries_from(const core::InputList& list);

// Wakes the window after every message (it then drains the channel). Must be callable from the
// worker thread; the window side posts its WM_APP_WORKER_PROGRESS event from it.
using WindowWake = std::function<void()>;

struct ConvJob {
  WorkerSender sender;
  core::ConvOptions options;
  std::vector<JobEntry> entries;
  WindowWake wake_window;
  bool recycle = false;  // move each converted source to the Trash ("after_recycle")
};

// Sends one message, then wakes the window, even when nobody receives any more.
void post_progress(const WorkerSender& sender, const WindowWake& wake, const WorkerMsg& msg);

// The worker's body: converts the entries one after another (or assembles one PDF), reporting
// each step through the channel, and ends with a Finished message.
void run_conversion_jobs(ConvJob job);

inline constexpr std::size_t WORKER_STACK_BYTES = 2 * 1024 * 1024;
// Starts run_conversion_jobs on its own detached thread with a 2 MiB stack.
std::expected<void, std::error_code> start_conversion_worker(ConvJob job);

using ProgressSink = std::function<void(const WorkerMsg&)>;
// One PDF document from all entries in order, named and placed after the first; success when it
// was saved and committed. Stops (failing) when CANCEL_REQUESTED is set. `progress` may be empty.
core::ConvResult<> assemble_one_document(std::span<const JobEntry> entries, const core::ConvOptions& options,
                           const ProgressSink& progress);

}  // namespace app
