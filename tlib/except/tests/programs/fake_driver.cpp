// A library whose file name marks it as a graphics driver, for the driver-crash tests.
#include <cstdint>

volatile std::uintptr_t g_driver_bad_address = 0x20;

extern "C" __attribute__((noinline, no_sanitize_address)) void qv_driver_crash() {
  *reinterpret_cast<volatile int*>(g_driver_bad_address) = 1;
}
