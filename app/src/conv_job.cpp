#include "app/conv_job.hpp"

#include <pthread.h>

#include <string>

#include "app/guarded.hpp"
#include "core/convert.hpp"
#include "core/pdf_route.hpp"
#include "core/recycle.hpp"
#include "tlib/except/log_ring.hpp"
#include "tlib/except/module_table.hpp"
#include "tlib/except/thread_start.hpp"

namespace app {

JobEntry make_job_entry(std::filesystem::path path, std::string kind, std::uint64_t index) {
  const bool convertible = !path.empty() && !kind.empty();
  return JobEntry{std::move(path), std::move(kind), index, convertible};
}

std::vector<JobEntry> job_entries_from(const core::InputList& list) {
  std::vector<JobEntry> entries;
  entries.reserve(list.entries.size());
  for (std::size_t i = 0; i < list.entries.size(); ++i)
    entries.push_back(make_job_entry(list.entries[i].path, list.entries[i].format, i));
  return entries;
}

void post_progress(const WorkerSender& sender, const WindowWake& wake, const WorkerMsg& msg) {
  sender.send(msg);
  if (wake) wake();
}

core::ConvResult<> assemble_one_document(std::span<const JobEntry> entries, const core::ConvOptions& options,
                                         const ProgressSink& progress) {
  if (entries.empty()) return core::conv_failure("no file given");
  std::vector<core::PdfInput> inputs;
  inputs.reserve(entries.size());
  for (const JobEntry& e : entries) inputs.push_back({e.path, e.kind});
  std::function<void(std::size_t)> before_input;
  if (progress) {
    before_input = [&](std::size_t k) {
      progress(WorkerMsg{WorkerMsg::Kind::Progress, RowState::Converting, entries[k].index, k});
    };
  }
  return core::assemble_pdf(inputs, options, before_input);
}

namespace {

void recycle_source(const std::filesystem::path& path) {
  if (!core::recycle_file(path)) tlib::except::log_line("recycle failed");
}

void run_file_road(const ConvJob& job) {
  std::uint64_t handled = 0;
  for (const JobEntry& entry : job.entries) {
    if (core::cancel_requested()) break;
    if (!entry.convertible) {
      ++handled;
      post_progress(job.sender, job.wake_window, {WorkerMsg::Kind::Progress, RowState::Failed, entry.index, handled});
      continue;
    }
    post_progress(job.sender, job.wake_window, {WorkerMsg::Kind::Progress, RowState::Converting, entry.index, handled});
    const auto result = run_guarded([&] { return core::convert_file(entry.path, entry.kind, job.options); });
    const bool ok = result.has_value();
    if (core::is_pdf_format(entry.kind)) tlib::except::refresh_module_table();
    if (ok && job.recycle) recycle_source(entry.path);
    ++handled;
    post_progress(job.sender, job.wake_window,
                  {WorkerMsg::Kind::Progress, ok ? RowState::Succeeded : RowState::Failed, entry.index, handled,
                   ok ? std::string() : result.error().reason});
  }
}

void run_pdf_road(const ConvJob& job) {
  bool all_convertible = true;
  for (const JobEntry& e : job.entries) all_convertible = all_convertible && e.convertible;
  bool committed = false;
  std::string reason;
  if (all_convertible) {
    const ProgressSink sink = [&job](const WorkerMsg& msg) { post_progress(job.sender, job.wake_window, msg); };
    const auto result = run_guarded([&] { return assemble_one_document(job.entries, job.options, sink); });
    committed = result.has_value();
    if (!committed) reason = result.error().reason;
  }
  tlib::except::refresh_module_table();
  std::uint64_t i = 0;
  for (const JobEntry& entry : job.entries) {
    ++i;
    if (committed && job.recycle) recycle_source(entry.path);
    RowState state = RowState::Succeeded;
    if (!committed) state = core::cancel_requested() ? RowState::Ready : RowState::Failed;
    post_progress(job.sender, job.wake_window,
                  {WorkerMsg::Kind::Progress, state, entry.index, i, state == RowState::Failed ? reason : std::string()});
  }
}

}  // namespace

void run_conversion_jobs(ConvJob job) {
  tlib::except::log_line("convert " + job.options.format + " " + std::to_string(job.entries.size()) + " files");
  if (core::is_pdf_format(job.options.format))
    run_pdf_road(job);
  else
    run_file_road(job);
  post_progress(job.sender, job.wake_window, {WorkerMsg::Kind::Finished, RowState::Ready, 0, 0});
}

std::expected<void, std::error_code> start_conversion_worker(ConvJob job) {
  auto thread = tlib::except::start_thread(
      "conv-worker", [job = std::move(job)]() mutable { run_conversion_jobs(std::move(job)); }, WORKER_STACK_BYTES);
  if (!thread) return std::unexpected(thread.error());
  pthread_detach(*thread);
  return {};
}

}  // namespace app
