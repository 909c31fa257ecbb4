#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tlib::lang {

// The texts of the update question and the notice bar in one language.
struct UpdateNoticeTexts {
  std::string_view code;
  std::string_view heading;
  std::string_view advice;
  std::string_view question;
  std::string_view bar_label;
};

// One row per language code of LANGUAGE_CODES, in the same order.
extern const std::array<UpdateNoticeTexts, 23> UPDATE_NOTICE_TEXTS;

// The row whose code equals `code` exactly (a result of normalize_language_tag); the "en" row
// for any other text.
const UpdateNoticeTexts& update_notice_texts(std::string_view code);

// The update question's message: the advice, two line feeds and the question.
std::string update_question_message(const UpdateNoticeTexts& texts);

}  // namespace tlib::lang
