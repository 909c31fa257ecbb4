/*
 * Decodes the server's JSON answer in two stages. A SAX reader first fills raw optional strings,
 * refusing duplicate members and wrong types and skipping unknown members whole. The raw strings
 * are then turned into the response, where unusable values are dropped quietly instead of failing
 * the answer. The reader's position is held in its depth, its skip count and the last key seen, so
 * its callbacks depend on the order in which the parser makes them.
 */
#include <nlohmann/json.hpp>

#include "tlib/http.hpp"
#include "tlib/text.hpp"
#include "tlib/update.hpp"

namespace tlib::update {
namespace {

using json = nlohmann::json;

struct RawInfo {
  std::optional<std::string> style, text, flag, url;
};
struct RawResponse {
  std::optional<std::string> status, error, update, notify;
  std::optional<RawInfo> info;
};

// Members of either object; Ignored covers every other name, whose value is skipped.
enum class Member { Status, Error, Update, Notify, Info, Style, Text, Flag, Url, Ignored };

Member top_member(std::string_view k) {
  if (k == "status") return Member::Status;
  if (k == "error") return Member::Error;
  if (k == "update") return Member::Update;
  if (k == "notify") return Member::Notify;
  if (k == "info") return Member::Info;
  return Member::Ignored;
}

Member info_member(std::string_view k) {
  if (k == "style") return Member::Style;
  if (k == "text") return Member::Text;
  if (k == "flag") return Member::Flag;
  if (k == "url") return Member::Url;
  return Member::Ignored;
}

// Decodes the answer in one pass so that a known member given twice is caught (a DOM would
// silently keep the last one) and wrong types are named.
class ResponseReader final : public nlohmann::json_sax<json> {
 public:
  RawResponse result;
  // Filled by the callback that returns false, which makes sax_parse stop and return false too.
  std::string fault;

  bool null() override { return scalar("null", std::nullopt); }
  bool boolean(bool v) override { return scalar(std::string("boolean `") + (v ? "true" : "false") + "`", std::nullopt); }
  bool number_integer(number_integer_t v) override { return scalar("integer `" + std::to_string(v) + "`", std::nullopt); }
  bool number_unsigned(number_unsigned_t v) override { return scalar("integer `" + std::to_string(v) + "`", std::nullopt); }
  bool number_float(number_float_t, const string_t& text) override { return scalar("floating point `" + text + "`", std::nullopt); }
  bool string(string_t& v) override { return scalar("string", std::move(v)); }
  bool binary(binary_t&) override { return scalar("bytes", std::nullopt); }

  bool start_object(std::size_t) override {
    // Inside an ignored value each object or array only adds a level: for {"x":{"a":[1]}} the
    // count runs 1, 2, 1, 0.
    if (skipping_ > 0) return ++skipping_, true;
    if (depth_ == 0) {
      if (started_) return type_fault("map", "struct RawResponse");
      started_ = true;
      depth_ = 1;
      return true;
    }
    if (pending_ == Member::Ignored) return skipping_ = 1, true;
    if (depth_ == 1 && pending_ == Member::Info) {
      // Must come before the members of "info" arrive, since slot() dereferences result.info
      // without a test. {"info":{}} gives an info with nothing in it.
      result.info.emplace();
      depth_ = 2;
      return true;
    }
    return type_fault("map", expected_for(pending_));
  }

  bool end_object() override {
    if (skipping_ > 0) return --skipping_, true;
    // Going from 2 back to 1 makes the next key count as a top-level member again.
    --depth_;
    return true;
  }

  bool start_array(std::size_t) override {
    if (skipping_ > 0) return ++skipping_, true;
    if (depth_ == 0) return type_fault("sequence", "struct RawResponse");
    if (pending_ == Member::Ignored) return skipping_ = 1, true;
    return type_fault("sequence", expected_for(pending_));
  }

  bool end_array() override {
    // Needs no test: an array outside an ignored value was refused at its start, so the count is
    // at least 1 here.
    --skipping_;
    return true;
  }

  bool key(string_t& k) override {
    if (skipping_ > 0) return true;
    // The same name can differ by level: "url" is known inside "info" but ignored at the top.
    pending_ = depth_ == 1 ? top_member(k) : info_member(k);
    if (pending_ == Member::Ignored) return true;
    // The bit is set at the key, before its value is seen, so {"error":null,"error":"x"} is a
    // duplicate as well. Ignored names may repeat. The bits for "info" need no reset, as a second
    // "info" is itself refused.
    const auto bit = 1u << static_cast<unsigned>(pending_);
    unsigned& seen = depth_ == 1 ? seen_top_ : seen_info_;
    if (seen & bit) {
      fault = "duplicate field `" + k + "`";
      return false;
    }
    seen |= bit;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    fault = ex.what();
    return false;
  }

 private:
  static std::string expected_for(Member m) { return m == Member::Info ? "struct RawInfo" : "a string"; }

  bool type_fault(const std::string& got, const std::string& expected) {
    fault = "invalid type: " + got + ", expected " + expected;
    return false;
  }

  std::optional<std::string>* slot(Member m) {
    switch (m) {
      case Member::Status: return &result.status;
      case Member::Error: return &result.error;
      case Member::Update: return &result.update;
      case Member::Notify: return &result.notify;
      case Member::Style: return &result.info->style;
      case Member::Text: return &result.info->text;
      case Member::Flag: return &result.info->flag;
      case Member::Url: return &result.info->url;
      default: return nullptr;
    }
  }

  // A value that is not an object or array; `text` is set for strings only.
  bool scalar(const std::string& what, std::optional<std::string> text) {
    if (skipping_ > 0) return true;
    // Comes before the null test, so a body of just null is a fault and not an empty answer.
    if (depth_ == 0) return type_fault(what, "struct RawResponse");
    if (pending_ == Member::Ignored) return true;
    // Strings arrive here described as "string", so a text that reads "null" is not mistaken for a
    // null.
    if (what == "null") return true;  // null counts as absent, "info" included
    if (pending_ == Member::Info) return type_fault(what, "struct RawInfo");
    if (!text) return type_fault(what, "a string");
    *slot(pending_) = std::move(text);
    return true;
  }

  int depth_ = 0;      // 1 inside the answer, 2 inside "info"
  int skipping_ = 0;   // nesting inside an ignored member's value
  bool started_ = false;
  // The member whose value comes next; every value is judged by it.
  Member pending_ = Member::Ignored;
  unsigned seen_top_ = 0, seen_info_ = 0;
};

// Server URLs reach xdg-open and links: only absolute http(s) URLs with a host pass.
std::optional<std::string> checked_url(std::optional<std::string> text) {
  auto t = non_blank(std::move(text));
  // A refused URL counts as absent; the rest of the answer stays valid.
  if (t && !http::is_absolute_web_url(*t)) return std::nullopt;
  return t;
}

}  // namespace

std::expected<UpdateResponse, KindError> parse_update_response(std::string_view body) {
  ResponseReader reader;
  // Strict means that anything but white space after the object fails the whole answer.
  const bool ok = json::sax_parse(body, &reader, json::input_format_t::json, /*strict=*/true);
  if (!ok) {
    const std::string why = reader.fault.empty() ? "invalid JSON" : reader.fault;
    return std::unexpected(kind_error_new("parse", "업데이트 응답을 해석하지 못했습니다: " + why));
  }
  RawResponse& raw = reader.result;
  UpdateResponse out;
  // Taken before the status is looked at, so the server's error text survives a status that is not
  // "ok".
  out.error = non_blank(std::move(raw.error));
  // A missing or null status counts as "ok". With any other, such as "fail" or "", only the error
  // is handed on and offers beside it are dropped.
  const bool normal = !raw.status || equals_ascii_ci(*raw.status, "ok");
  if (!normal) return out;
  out.update = checked_url(std::move(raw.update));
  out.notify = checked_url(std::move(raw.notify));
  if (raw.info) {
    out.text = non_blank(std::move(raw.info->text));
    out.url = checked_url(std::move(raw.info->url));
    if (raw.info->style) {
      const std::string style = ascii_lower(trim_white_space(*raw.info->style));
      // " HOLD " gives Hold; an unknown style gives None and is no error.
      out.style = style == "hold" ? NoticeStyle::Hold : style == "note" ? NoticeStyle::Note : NoticeStyle::None;
    }
    // A substring search, so the word may stand among other flags and in any case.
    if (raw.info->flag) out.stay_on_top = ascii_lower(*raw.info->flag).find("stayontop") != std::string::npos;
  }
  return out;
}

}  // namespace tlib::update
