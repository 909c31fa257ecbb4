// Message boxes: our own dialog from standard Qt widgets, so that a link goes through our URL
// check. Callable from any thread: a call from another thread is carried out on the GUI thread
// and blocks its caller until the box is answered.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tlib/kind_error.hpp"

class QWidget;

namespace tlib::dialog {

// Object names of the box and its parts, for tests and for callers that style them.
inline constexpr const char* MESSAGE_BOX_NAME = "tlib-message-box";
inline constexpr const char* MESSAGE_TEXT_NAME = "tlib-message-text";
inline constexpr const char* MESSAGE_ICON_NAME = "tlib-message-icon";
inline constexpr const char* MESSAGE_CHECK_NAME = "tlib-message-check";
inline constexpr const char* MESSAGE_LINK_NAME = "tlib-message-link";

// Icon codes of a request.
inline constexpr std::uint8_t ICON_NONE = 0;
inline constexpr std::uint8_t ICON_INFORMATION = 1;
inline constexpr std::uint8_t ICON_WARNING = 2;
inline constexpr std::uint8_t ICON_ERROR = 3;
inline constexpr std::uint8_t ICON_QUESTION = 4;

// Borrowed by the call; every text is UTF-8 and shown as plain text.
struct MessageBoxRequest {
  // Owner and reference for centring: used only while it is visible and not minimised. A
  // topmost owner makes the box topmost even when it is not used. Read on the GUI thread only.
  QWidget* owner = nullptr;
  std::string title;
  std::string text;
  std::string extra_text;  // a second paragraph, one empty line below `text`
  std::optional<std::string> check_label;  // a check box under the text; its state is returned
  std::optional<std::string> link_text;    // a link under the text (below the check box)
  std::string link_url;  // opened through open_url() when the link is activated
  bool ok_only = false;  // one OK button; else Yes and No
  bool topmost = false;
  bool default_second = false;  // No is the default button (Yes/No boxes only)
  bool set_foreground = false;  // raise and activate the box when it appears
  // Kept for callers that pass it: the icon is the same either way, and no box plays a sound.
  bool system_icon_as_user_icon = false;
  std::uint8_t icon = ICON_NONE;  // ICON_NONE .. ICON_QUESTION; other values show no icon
  // Button texts in place of the standard "Yes" and "No" (empty: the standard text).
  std::string yes_text;
  std::string no_text;
};

struct MessageBoxResult {
  bool accepted = false;  // Yes or OK; Escape or closing the window answer No (an OK box: true)
  bool checked = false;   // the check box's state when the box closed
};

// Kind "show_failed" ("다이얼로그를 띄우지 못했습니다: " and the reason) when there is no
// widget application to show it in.
std::expected<MessageBoxResult, tlib::KindError> show_message_box(const MessageBoxRequest& request);

// show_message_box with `text` as the whole message, no check box and no link; the answer only.
std::expected<bool, tlib::KindError> message_box(QWidget* owner, std::string_view title, std::string_view text,
                                                 bool ok_only, bool default_second, bool topmost,
                                                 bool set_foreground, std::uint8_t icon);

// The direction of the program's UI language, set once at start: right to left lays the boxes
// out mirrored with right-aligned text.
void set_right_to_left(bool on);
bool right_to_left();

}  // namespace tlib::dialog
