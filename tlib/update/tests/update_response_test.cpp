#include <gtest/gtest.h>

#include "loopback_server.hpp"
#include "tlib/http.hpp"
#include "tlib/update.hpp"

namespace {

using namespace tlib::update;
using S = std::optional<std::string>;

struct Case {
  std::string name;
  std::string body;
  // Expected result; `parse_fault` set means kind "parse" with this text in the message.
  UpdateResponse want{};
  std::string parse_fault{};
};

UpdateResponse with(S update, S notify, S text, S url, S error, bool stay, NoticeStyle style) {
  return UpdateResponse{std::move(update), std::move(notify), std::move(text), std::move(url), std::move(error), stay, style};
}

std::vector<Case> cases() {
  const auto none = UpdateResponse{};
  return {
      {"empty_object", "{}", none},
      {"surrounding_white_space", " \t\r\n{}\n ", none},
      {"update_only", R"({"status":"ok","update":"https://dl.example/q.exe"})",
       with("https://dl.example/q.exe", {}, {}, {}, {}, false, NoticeStyle::None)},
      {"notify_only", R"({"notify":"https://example.com/news"})",
       with({}, "https://example.com/news", {}, {}, {}, false, NoticeStyle::None)},
      {"hold", R"({"update":"https://u.example/","info":{"style":"  HOLD ","text":"Do not ask again"}})",
       with("https://u.example/", {}, "Do not ask again", {}, {}, false, NoticeStyle::Hold)},
      {"note", R"({"update":"https://u.example/","info":{"style":"note","text":"What's new","url":"https://n.example/"}})",
       with("https://u.example/", {}, "What's new", "https://n.example/", {}, false, NoticeStyle::Note)},
      {"note_without_url", R"({"info":{"style":"Note","text":"t"}})", with({}, {}, "t", {}, {}, false, NoticeStyle::Note)},
      {"unknown_style", R"({"info":{"style":"holdx"}})", none},
      {"stay_on_top_after_words", R"({"info":{"flag":"urgent, StayOnTop"}})", with({}, {}, {}, {}, {}, true, NoticeStyle::None)},
      {"flag_without_marker", R"({"info":{"flag":"stay on top"}})", none},
      {"status_in_capitals", R"({"status":"OK","update":"https://u.example/"})",
       with("https://u.example/", {}, {}, {}, {}, false, NoticeStyle::None)},
      {"status_with_blank", R"({"status":"ok ","update":"https://u.example/","error":"maintenance"})",
       with({}, {}, {}, {}, "maintenance", false, NoticeStyle::None)},
      {"status_not_ok", R"({"status":"fail","update":"https://u.example/","notify":"https://n.example/","info":{"style":"hold","text":"x","flag":"stayontop"},"error":"e"})",
       with({}, {}, {}, {}, "e", false, NoticeStyle::None)},
      {"status_null_is_absent", R"({"status":null,"update":"https://u.example/"})",
       with("https://u.example/", {}, {}, {}, {}, false, NoticeStyle::None)},
      {"blank_update", R"({"update":"   ","error":" "})", none},
      {"update_keeps_blanks", R"({"update":"  https://u.example/  "})",
       with("  https://u.example/  ", {}, {}, {}, {}, false, NoticeStyle::None)},
      {"nulls_are_absent", R"({"update":null,"notify":null,"info":null,"error":null})", none},
      {"info_members_null", R"({"info":{"style":null,"text":null,"flag":null,"url":null}})", none},
      {"other_members_ignored",
       R"({"extra":[1,{"update":"x"},[true]],"n":1.5,"o":{"info":{"status":5}},"update":"https://u.example/","info":{"more":{"a":[]},"text":"t"}})",
       with("https://u.example/", {}, "t", {}, {}, false, NoticeStyle::None)},
      {"unknown_duplicates_ignored", R"({"x":1,"x":2})", none},
      {"names_are_case_sensitive", R"({"Update":"https://u.example/","STATUS":"no"})", none},
      {"non_web_urls_dropped",
       R"j({"update":"file:///etc/passwd","notify":"javascript:alert(1)","info":{"style":"note","text":"t","url":"https://x\u0007y/"}})j",
       with({}, {}, "t", {}, {}, false, NoticeStyle::Note)},
      // Faults.
      {"duplicate_status", R"({"status":"ok","status":"ok"})", {}, "duplicate field `status`"},
      {"duplicate_null_info", R"({"info":null,"info":{}})", {}, "duplicate field `info`"},
      {"duplicate_in_info", R"({"info":{"text":"a","text":"b"}})", {}, "duplicate field `text`"},
      {"array", R"([{"update":"x"}])", {}, "expected struct RawResponse"},
      {"string", R"("ok")", {}, "expected struct RawResponse"},
      {"null", "null", {}, "expected struct RawResponse"},
      {"empty", "", {}, "parse error"},
      {"only_white_space", " \n", {}, "parse error"},
      {"trailing_text", R"({} x)", {}, "parse error"},
      {"second_object", R"({}{})", {}, "parse error"},
      {"malformed", R"({"update":)", {}, "parse error"},
      {"comment", R"({/*c*/})", {}, "parse error"},
      {"update_number", R"({"update":5})", {}, "invalid type: integer `5`, expected a string"},
      {"status_bool", R"({"status":true})", {}, "invalid type: boolean `true`, expected a string"},
      {"error_object", R"({"error":{}})", {}, "expected a string"},
      {"info_string", R"({"info":"hold"})", {}, "invalid type: string, expected struct RawInfo"},
      {"info_array", R"({"info":[]})", {}, "invalid type: sequence, expected struct RawInfo"},
      {"info_text_number", R"({"info":{"text":1.5}})", {}, "invalid type: floating point `1.5`, expected a string"},
  };
}

void expect_result(const Case& c, const std::expected<UpdateResponse, tlib::KindError>& got) {
  if (!c.parse_fault.empty()) {
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(got.error().kind, "parse") << c.name;
    EXPECT_TRUE(got.error().message.starts_with("업데이트 응답을 해석하지 못했습니다: ")) << got.error().message;
    EXPECT_NE(got.error().message.find(c.parse_fault), std::string::npos) << c.name << ": " << got.error().message;
    return;
  }
  ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().message;
  EXPECT_EQ(got->update, c.want.update) << c.name;
  EXPECT_EQ(got->notify, c.want.notify) << c.name;
  EXPECT_EQ(got->text, c.want.text) << c.name;
  EXPECT_EQ(got->url, c.want.url) << c.name;
  EXPECT_EQ(got->error, c.want.error) << c.name;
  EXPECT_EQ(got->stay_on_top, c.want.stay_on_top) << c.name;
  EXPECT_EQ(got->style, c.want.style) << c.name;
}

TEST(UpdateResponse, EachAnswerDecodesToItsResult) {
  for (const auto& c : cases()) expect_result(c, parse_update_response(c.body));
}

TEST(UpdateResponse, InvalidUtf8InTheBodyIsAFaultNotACrash) {
  const auto r = parse_update_response("{\"update\":\"https://u.example/\xFF\"}");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, "parse");
}

// The same answers served by a loopback HTTPS server and fetched by the check.
TEST(UpdateResponse, AnswersFromTheServerDecodeTheSame) {
  tlib::test::TestCa ca;
  qv::test::TempDir files, registry;
  setenv("QUORVANTIX_REGISTRY_DIR", registry.path().c_str(), 1);
  for (const auto& c : cases()) qv::test::write_bytes(files / (c.name + ".json"), c.body);
  tlib::test::LoopbackServer server(ca, files.path());
  tlib::http::http_configure({.ca_file = ca.ca_pem()});
  for (const auto& c : cases()) {
    UpdateQuery q;
    q.url = server.https("/file/" + c.name + ".json");
    q.user_agent = platform_user_agent();
    const auto body = check_update(q);
    ASSERT_TRUE(body.has_value()) << c.name << ": " << body.error().message;
    EXPECT_EQ(*body, c.body);
    expect_result(c, parse_update_response(*body));
  }
}

}  // namespace
