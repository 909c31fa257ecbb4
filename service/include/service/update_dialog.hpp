// The update question of the tray program, shown when the server's answer carries a download
// link: the message in the user's language, a check box to hold the update or a link to a
// note, and Yes and No.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "service/update_answer.hpp"

namespace service {

struct UpdateDialogActions {
  std::function<bool(const std::string& url)> open_link;  // only http and https links
  std::function<void()> hold;                              // the check box was ticked
};

// True when the user chose to download (the link was opened). Nothing is shown without an
// "update" link. Any thread; the box itself lives on the GUI thread.
bool show_update_dialog(const UpdateAnswer& answer, std::string_view language, const std::string& title,
                        const UpdateDialogActions& actions);

}  // namespace service
