// The header compiles as C (c_api_test.c is built with -std=c99 -pedantic-errors) and the
// library links and runs from C.
#include <gtest/gtest.h>

extern "C" int c_api_smoke(void);

TEST(CInterface, UsableFromC) { EXPECT_EQ(c_api_smoke(), 0); }
