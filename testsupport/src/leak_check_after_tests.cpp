// Under AddressSanitizer, a test program looks for leaks once its tests have run instead of at
// its exit. At exit Qt ends threads of its own (the D-Bus connection thread among them) that it
// never joins; one still finishing while LeakSanitizer stops every thread now and then crashes
// the sanitizer's tracer, and the program fails after all its tests passed. After the tests
// every thread is still running or parked, and the check then finds what it would find at the
// exit: the end-of-process check does not run a second time.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckAfterTheTests : public ::testing::Environment {
 public:
  void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] ::testing::Environment* const leak_check =
    ::testing::AddGlobalTestEnvironment(new LeakCheckAfterTheTests);

}  // namespace
#endif
