// The report sender: every report leaves the process through here, as a multipart/form-data
// POST to the configured report endpoint.
#pragma once

#include <expected>
#include <future>
#include <string>
#include <string_view>

#include "tlib/except/crash_config.hpp"
#include "tlib/kind_error.hpp"

namespace tlib::except {

// The report endpoint on `host`: "https://" host "/except.php"; empty when no host is set.
std::string report_endpoint(std::string_view host);

// "----TLibExcept" and 32 lower-case hexadecimal digits of the time in nanoseconds; each call
// gives a new one.
std::string make_boundary();

// Appends one form field: "--B", the disposition line, an empty line, the value, CR LF.
void add_form_field(std::string& body, std::string_view boundary, std::string_view name, std::string_view value);

// The whole upload body for a report.
std::string build_upload_body(const CrashConfig& config, std::string_view boundary, std::string_view report);

// One upload. Both callers drop the result.
std::expected<void, tlib::KindError> send_report(const CrashConfig& config, std::string_view report);

// Body of the thread "tlib-except": first hands its wake handle to install() through
// `handle`, then serves the native hand-over slot and the queue until the process ends.
[[noreturn]] void report_sender(CrashConfig config, std::promise<int> handle);

}  // namespace tlib::except
