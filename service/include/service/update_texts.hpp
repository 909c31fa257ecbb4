// The texts of the tray program's update question: message (three sentences separated by two
// carriage returns), the notice's short title and the two buttons, in 23 languages.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace service {

struct UpdateTexts {
  std::string_view code;
  std::string_view message;
  std::string_view short_title;
  std::string_view yes;
  std::string_view no;
};

extern const std::array<UpdateTexts, 23> UPDATE_TEXTS;  // "en" last

// The row of the normalised code; "en" for a code without one.
const UpdateTexts& update_texts_for(std::string_view language);

// The message as the dialog shows it: every CR not followed by LF becomes LF.
std::string update_message_lines(std::string_view message);

}  // namespace service
