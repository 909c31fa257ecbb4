// Whether views may present through the GPU. A probe record is made durable before the GPU is
// first touched; a run that dies during the first seconds on the GPU leaves it behind, and the
// next run then chooses the software presenter for two days. The crash handler's restart sets
// TARVOUI_SOFTWARE for the same effect, and TLIB_RESTART_ON_CRASH tells the crash handler
// whether the GPU was in use. Qt-free; the record, the environment and the clock are
// interfaces so that the rules can be driven by fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tui {

enum class RendererValue { Probe, Software };

struct RendererStore {
  virtual ~RendererStore() = default;
  // Values lying directly in the renderer key are stray; the first use of each run drops them.
  virtual void clear_stray_values() = 0;
  virtual std::optional<std::uint64_t> get(RendererValue value) = 0;
  // Durable on return (written and synced), or false.
  virtual bool set(RendererValue value, std::uint64_t data) = 0;
  virtual void erase(RendererValue value) = 0;
};

struct RendererEnvironment {
  virtual ~RendererEnvironment() = default;
  virtual std::optional<std::string> get(const char* name) = 0;
  virtual void set(const char* name, const char* value) = 0;
  virtual void unset(const char* name) = 0;
};

inline constexpr char SOFTWARE_VARIABLE[] = "TARVOUI_SOFTWARE";
inline constexpr char RESTART_VARIABLE[] = "TLIB_RESTART_ON_CRASH";
inline constexpr std::uint64_t SOFTWARE_HOLD_100NS = 1728000000000ull;  // two days

class RendererChoice {
 public:
  enum class Probe { Undecided, Running, Decided };

  RendererChoice(RendererStore& store, RendererEnvironment& environment);

  // Reads and removes TARVOUI_SOFTWARE; call before any other thread starts.
  void read_environment();
  // At the first device creation: true when the hardware presenter may be tried. now is the
  // wall clock in 100 ns units since 1601 (FILETIME).
  bool probe_begin(std::uint64_t now);
  // The hardware presenter was made (or failed). While a probe runs, the caller ends it after
  // a few seconds with probe_end.
  void hardware_result(bool created);
  void probe_end();
  // The hardware presenter was given up (lost device).
  void device_released();

  Probe probe_state() const { return probe_; }
  bool software_recorded() const { return software_recorded_; }
  bool gpu_in_use() const { return gpu_in_use_; }

 private:
  bool decide(std::uint64_t now);
  void record_software(std::uint64_t now);
  void set_restart_on_crash();

  RendererStore& store_;
  RendererEnvironment& environment_;
  Probe probe_ = Probe::Undecided;
  bool software_requested_ = false;
  bool hardware_allowed_ = false;
  bool software_recorded_ = false;
  bool gpu_in_use_ = false;
  bool store_cleared_ = false;
};

// The wall clock as a FILETIME.
std::uint64_t filetime_now();

}  // namespace tui
