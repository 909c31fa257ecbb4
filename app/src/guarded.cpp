#include "app/guarded.hpp"

#include <exception>
#include <string>

#include "tlib/except/crash_report.hpp"
#include "tlib/except/fatal_abort.hpp"

namespace app {

namespace te = tlib::except;

namespace {

class GuardedRegion {
 public:
  GuardedRegion() : previous_(te::in_guarded_region()) { te::set_in_guarded_region(true); }
  ~GuardedRegion() { te::set_in_guarded_region(previous_); }
  GuardedRegion(const GuardedRegion&) = delete;
  GuardedRegion& operator=(const GuardedRegion&) = delete;

 private:
  bool previous_;
};

}  // namespace

core::ConvResult<> run_guarded(const std::function<core::ConvResult<>()>& call) {
  try {
    GuardedRegion region;
    return call();
  } catch (const te::FatalAbort& abort) {
    const auto& recorded = te::guarded_failure_location();
    const std::string where = recorded ? *recorded : te::format_location(abort.location());
    const std::string text = te::panic_message(abort) + " (" + where + ")";
    te::report_handled(text);
    return core::conv_failure("internal error: " + text);
  } catch (const std::exception& e) {
    // The engine returns results; an exception reaching here is a fault of its own (such as
    // memory running out) and is contained like an abort.
    te::report_handled(std::string(e.what()));
    return core::conv_failure(std::string("internal error: ") + e.what());
  } catch (...) {
    te::report_handled("(unknown payload)");
  }
  return core::conv_failure("internal error");
}

}  // namespace app
