// Mutated answers: the decoder must never crash, must agree with the JSON library on what
// is JSON at all, and must only ever hand out web URLs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "tlib/http.hpp"
#include "tlib/update.hpp"

namespace {

using tlib::update::parse_update_response;

const char* const SEEDS[] = {
    R"({"status":"ok","update":"https://u.example/a?b=c","notify":"https://n.example/","error":"e",)"
    R"("info":{"style":"hold","text":"t","flag":"StayOnTop","url":"https://l.example/"}})",
    R"({"extra":[1,2.5e3,{"k":[null,true,false,"s\u00e9\n"]}],"info":null,"status":"OK"})",
    R"({"info":{"style":" note ","text":"\ud83d\ude00","url":"http://[::1]:8080/x"}})",
};

std::string mutate(std::string s, std::mt19937& rng) {
  static constexpr char ALPHABET[] = "{}[]\",:\\ nulltruefalse0123456789.eE-+uU\x00\xff\xc3\xa9";
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    const std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 5) {
      case 0: if (pos < s.size()) s.erase(pos, 1 + rng() % 4); break;
      case 1: s.insert(pos, 1, ALPHABET[rng() % (sizeof ALPHABET - 1)]); break;
      case 2: if (pos < s.size()) s[pos] = ALPHABET[rng() % (sizeof ALPHABET - 1)]; break;
      case 3: s.resize(pos); break;
      default: {
        // Repeat a slice: makes duplicate members and deep nesting.
        const std::size_t from = rng() % (s.size() + 1), len = rng() % 24;
        s.insert(pos, s.substr(from, len));
      }
    }
  }
  return s;
}

TEST(UpdateResponseMutation, NeverCrashesAndAgreesWithTheJsonLibrary) {
  std::mt19937 rng(20261230);
  int decoded = 0;
  for (int round = 0; round < 30000; ++round) {
    const std::string body = mutate(SEEDS[round % std::size(SEEDS)], rng);
    const auto r = parse_update_response(body);
    if (!nlohmann::json::accept(body)) {
      EXPECT_FALSE(r.has_value()) << body;
      continue;
    }
    if (!r) {
      EXPECT_EQ(r.error().kind, "parse");
      continue;
    }
    ++decoded;
    for (const auto* u : {&r->update, &r->notify, &r->url}) {
      if (*u) {
        EXPECT_TRUE(tlib::http::is_absolute_web_url(**u)) << body;
      }
    }
  }
  EXPECT_GT(decoded, 100);  // the mutations must not only produce garbage
}

TEST(UpdateResponseMutation, DeepNestingInAnIgnoredMemberIsHandled) {
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  const auto r = parse_update_response("{\"x\":" + deep + ",\"update\":\"https://u.example/\"}");
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->update, "https://u.example/");
}

}  // namespace
