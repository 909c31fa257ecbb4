// The server's answer as the tray reads it: null and unsafe links are absent.
#include <gtest/gtest.h>

#include "service/update_answer.hpp"

namespace {

using namespace service;

TEST(UpdateAnswer, Table) {
  struct Case {
    const char* body;
    std::optional<std::string> update, notify, url;
    UpdateStyle style;
    std::string text;
    bool on_top;
  };
  const auto N = std::nullopt;
  const std::vector<Case> cases = {
      {R"({"update":"https://x.example/dl"})", "https://x.example/dl", N, N, UpdateStyle::None, "", false},
      {R"({"update":null,"notify":null})", N, N, N, UpdateStyle::None, "", false},
      {R"({"update":"null"})", N, N, N, UpdateStyle::None, "", false},
      {R"({"update":"file:///etc/passwd"})", N, N, N, UpdateStyle::None, "", false},
      {R"({"update":"javascript:void"})", N, N, N, UpdateStyle::None, "", false},
      {R"({"update":"http://x.example/a b"})", N, N, N, UpdateStyle::None, "", false},
      {R"({"update":"  http://x.example/  "})", "http://x.example/", N, N, UpdateStyle::None, "", false},
      {R"({"update":7})", N, N, N, UpdateStyle::None, "", false},
      {R"({"notify":"https://n.example/"})", N, "https://n.example/", N, UpdateStyle::None, "", false},
      {R"({"update":"https://u/","info":{"style":"HOLD","text":"Later","flag":"x,StayOnTop"}})", "https://u/", N, N,
       UpdateStyle::Hold, "Later", true},
      {R"({"update":"https://u/","info":{"style":"note","text":"Read","url":"https://note/"}})", "https://u/", N,
       "https://note/", UpdateStyle::Note, "Read", false},
      {R"({"update":"https://u/","info":{"style":"note","text":null,"url":"ftp://note/"}})", "https://u/", N, N,
       UpdateStyle::Note, "", false},
      {R"({"update":"https://u/","info":{"style":"other","text":5}})", "https://u/", N, N, UpdateStyle::None, "5",
       false},
      {R"({"update":"https://u/","info":"hold"})", "https://u/", N, N, UpdateStyle::None, "", false},
      {R"({"update":"https://u/",)", N, N, N, UpdateStyle::None, "", false},
      {R"(["update"])", N, N, N, UpdateStyle::None, "", false},
      {"", N, N, N, UpdateStyle::None, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const UpdateAnswer a = read_update_answer(c.body);
    EXPECT_EQ(a.update, c.update);
    EXPECT_EQ(a.notify, c.notify);
    EXPECT_EQ(a.url, c.url);
    EXPECT_EQ(a.style, c.style);
    EXPECT_EQ(a.text, c.text);
    EXPECT_EQ(a.stay_on_top, c.on_top);
  }
}

TEST(UpdateAnswer, LongTextsAreCut) {
  const std::string body = R"({"update":"https://u/","info":{"text":")" + std::string(600, 'x') + R"("}})";
  EXPECT_EQ(read_update_answer(body).text.size(), 511u);
}

}  // namespace
