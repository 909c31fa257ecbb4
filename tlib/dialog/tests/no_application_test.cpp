// A program without a widget application gets errors, not a crash, from the boxes and the bar.
#include <gtest/gtest.h>

#include "tlib/dialog/common.hpp"
#include "tlib/dialog/message_box.hpp"
#include "tlib/dialog/update_bar.hpp"

namespace {

TEST(NoApplication, BoxesFailWithShowFailed) {
  tlib::dialog::MessageBoxRequest r;
  r.text = "nobody can see this";
  r.link_text = "link";
  const auto box = tlib::dialog::show_message_box(r);
  ASSERT_FALSE(box.has_value());
  EXPECT_EQ(box.error().kind, "show_failed");
  EXPECT_TRUE(box.error().message.starts_with("다이얼로그를 띄우지 못했습니다: ")) << box.error().message;
  const auto plain = tlib::dialog::message_box(nullptr, "T", "x", true, false, false, false, 1);
  ASSERT_FALSE(plain.has_value());
  EXPECT_EQ(plain.error().kind, "show_failed");
  EXPECT_FALSE(tlib::dialog::init_common_controls());
  EXPECT_FALSE(tlib::dialog::on_gui_thread());
}

TEST(NoApplication, BarChecksItsArgumentsFirst) {
  EXPECT_EQ(tlib::dialog::open_update_bar(nullptr, "x", "").error().kind, "empty_url");
  EXPECT_EQ(tlib::dialog::open_update_bar(nullptr, "x", "https://example.org/").error().kind, "no_host");
  tlib::dialog::close_update_bar();  // nothing to close, nothing to post to
}

}  // namespace
