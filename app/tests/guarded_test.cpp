// A fatal abort or an escaping exception inside an engine call is contained: the call counts as
// failed and the thread's guarded-region flag is what it was before.
#include <gtest/gtest.h>

#include <new>

#include "app/guarded.hpp"
#include "tlib/except/fatal_abort.hpp"

namespace app_test {
namespace {

namespace te = tlib::except;

TEST(Guarded, AbortsAndExceptionsCountAsFailures) {
  EXPECT_TRUE(app::run_guarded([] { return true; }));
  EXPECT_FALSE(app::run_guarded([] { return false; }));
  EXPECT_FALSE(app::run_guarded([]() -> bool { te::fatal_abort("decoder gave up"); }));
  EXPECT_FALSE(app::run_guarded([]() -> bool { throw std::bad_alloc(); }));
  EXPECT_FALSE(app::run_guarded([]() -> bool { throw 7; }));
  EXPECT_FALSE(te::in_guarded_region());
}

TEST(Guarded, CallRunsInsideTheRegionAndRestoresTheOuterFlag) {
  bool inside = false;
  te::set_in_guarded_region(true);
  app::run_guarded([&] {
    inside = te::in_guarded_region();
    return true;
  });
  EXPECT_TRUE(inside);
  EXPECT_TRUE(te::in_guarded_region());
  te::set_in_guarded_region(false);
}

}  // namespace
}  // namespace app_test
