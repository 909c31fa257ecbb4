// The parts of a message box that need no window: its text, its link markup and its place.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <string_view>

namespace tlib::dialog::detail {

// `text` and `extra` one empty line apart; a blank one (only Unicode white space) is left out,
// and `extra` stands alone, blank or not, when `text` is blank. The texts are kept untrimmed.
std::string compose_message(std::string_view text, std::string_view extra);

// The text on one line for a trace: line breaks as "\n".
std::string one_trace_line(std::string_view text);

// The link text escaped (&, <, >, ") and wrapped in one anchor, so that it shows literally.
QString link_markup(std::string_view link_text);

// Top-left corner of a box of `box` size centred on `owner_frame` (integer halves, truncated
// toward zero) and then moved into `work_area`.
QPoint centre_in_work_area(const QRect& owner_frame, const QSize& box, const QRect& work_area);

}  // namespace tlib::dialog::detail
