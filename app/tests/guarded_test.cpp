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
  using Result = core::ConvResult<>;
  EXPECT_TRUE(app::run_guarded([] { return Result{}; }));
  const auto plain = app::run_guarded([] { return Result(core::conv_failure("bad pixels")); });
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().reason, "bad pixels");
  const auto aborted = app::run_guarded([]() -> Result { te::fatal_abort("decoder gave up"); });
  ASSERT_FALSE(aborted);
  EXPECT_NE(aborted.error().reason.find("decoder gave up"), std::string::npos) << aborted.error().reason;
  EXPECT_FALSE(app::run_guarded([]() -> Result { throw std::bad_alloc(); }));
  EXPECT_FALSE(app::run_guarded([]() -> Result { throw 7; }));
  EXPECT_FALSE(te::in_guarded_region());
}

TEST(Guarded, CallRunsInsideTheRegionAndRestoresTheOuterFlag) {
  bool inside = false;
  te::set_in_guarded_region(true);
  app::run_guarded([&] {
    inside = te::in_guarded_region();
    return core::ConvResult<>{};
  });
  EXPECT_TRUE(inside);
  EXPECT_TRUE(te::in_guarded_region());
  te::set_in_guarded_region(false);
}

}  // namespace
}  // namespace app_test
