// A library whose file name marks it as a graphics driver, for the driver-crash tests.
extern "C" __attribute__((noinline, no_sanitize_address)) void qv_driver_crash() {
  *reinterpret_cast<volatile int*>(0x20) = 1;
}
