/*
 * Draws 200 GUID texts and checks their length, their version 4 form and that no two of them are
 * equal.
 */
#include "platform/guid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(Guid, TextIsBracedUpperCaseVersion4) {
  const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string t = platform::new_guid_text();
    ASSERT_EQ(t.size(), 38u);
    EXPECT_TRUE(std::regex_match(t, form)) << t;
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 200u);
}
