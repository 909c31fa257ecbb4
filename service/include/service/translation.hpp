// The tray program's texts in every language. The table is lines "code=text" in blocks
// separated by lines without "=": one block holds one text in all languages, and its Korean
// entry is the key the program asks for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

// The Korean keys of the program's texts.
namespace text_key {
inline constexpr std::string_view PRODUCT = "쿼반틱스";
inline constexpr std::string_view FILES_INVALID = "응용 프로그램 구성 파일이 잘못되었습니다.";
inline constexpr std::string_view REINSTALL = "다시 설치 후 실행해 주십시오.";
inline constexpr std::string_view CREDITS_WORD = "만든이";
inline constexpr std::string_view CREDIT_NAME = "타르보넷";
inline constexpr std::string_view EXIT = "종료하기";
}  // namespace text_key

class TranslationTable {
 public:
  struct Line {
    std::optional<std::string> code;  // none for a separator
    std::string text;
  };

  // A byte-order mark is skipped; "\n" (backslash, n) in a text stands for a carriage return.
  static TranslationTable parse(std::string_view text);
  // The built-in resource; an empty table (Korean texts) when it is missing or damaged.
  static TranslationTable builtin();

  // The text of `source`'s block in `language`, else in its two-letter base, else in English,
  // else `source` itself. Any entry of a block (compared ignoring case) finds the block.
  std::string translate(std::string_view source, std::string_view language) const;
  const std::vector<Line>& lines() const { return lines_; }

 private:
  std::vector<Line> lines_;
};

}  // namespace service
