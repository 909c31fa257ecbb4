// The update-notice bar: one line of text in a thin strip that sits under its host window (above
// it when there is no room below), follows it, hides while the host is minimised or hidden and
// goes with it. A click opens the URL and closes the bar. At most one bar is open per process:
// opening a new one closes the previous one. The bar lives on the GUI thread; both calls may
// be made from any thread and return at once.
#pragma once

#include <QPointer>
#include <QWidget>
#include <expected>
#include <string_view>

#include "tlib/kind_error.hpp"

namespace tlib::dialog {

// Object name of the bar's window, for tests.
inline constexpr const char* UPDATE_BAR_NAME = "tlib-update-bar";

// Errors: kind "empty_url" ("알림 바에 URL 이 없습니다.") for an empty URL, "no_host"
// ("알림 바는 호스트 창 핸들을 요구합니다.") for a null or destroyed host, "spawn_failed"
// ("바 스레드를 만들지 못했습니다: " and the reason) when there is no widget application.
// The URL is opened through open_url(), which checks it.
std::expected<void, tlib::KindError> open_update_bar(const QPointer<QWidget>& host, std::string_view label,
                                                     std::string_view url);

// Closes the open bar, if any, without opening anything.
void close_update_bar();

}  // namespace tlib::dialog
