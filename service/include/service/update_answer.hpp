// The tray program's reading of the update server's answer. A member that is missing, JSON
// null, or (for the three links) anything but an absolute http or https URL counts as absent:
// a dialog must never offer "null" or a "file:" link.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace service {

enum class UpdateStyle { None, Hold, Note };

struct UpdateAnswer {
  std::optional<std::string> update;  // the download link: ask the user
  std::optional<std::string> notify;  // the notice's link (the tray never shows the notice)
  UpdateStyle style = UpdateStyle::None;
  std::string text;                   // the check box's or the note link's text
  std::optional<std::string> url;     // the note link's target
  bool stay_on_top = false;           // "stayontop" anywhere in "info.flag", any case
};

// Malformed text answers nothing.
UpdateAnswer read_update_answer(std::string_view body);

}  // namespace service
