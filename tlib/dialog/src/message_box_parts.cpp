#include "message_box_parts.hpp"

#include <algorithm>

#include "tlib/text.hpp"

namespace tlib::dialog::detail {

std::string compose_message(std::string_view text, std::string_view extra) {
  if (is_blank(text)) return std::string(extra);
  if (is_blank(extra)) return std::string(text);
  std::string out(text);
  out += "\n\n";
  out += extra;
  return out;
}

std::string one_trace_line(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c != '\r') out += c;
  }
  return out;
}

QString link_markup(std::string_view link_text) {
  QString escaped = QString::fromUtf8(link_text.data(), static_cast<qsizetype>(link_text.size()));
  // Ampersands first, so that the entities added after are not escaped again.
  escaped.replace(u'&', QStringLiteral("&amp;"));
  escaped.replace(u'<', QStringLiteral("&lt;"));
  escaped.replace(u'>', QStringLiteral("&gt;"));
  escaped.replace(u'"', QStringLiteral("&quot;"));
  return QStringLiteral("<a href=\"#link\">") + escaped + QStringLiteral("</a>");
}

QPoint centre_in_work_area(const QRect& owner_frame, const QSize& box, const QRect& work_area) {
  int x = owner_frame.left() + (owner_frame.width() - box.width()) / 2;
  int y = owner_frame.top() + (owner_frame.height() - box.height()) / 2;
  // Right and bottom edges exclusive; the left and top edges win for a box larger than the area.
  x = std::max(work_area.left(), std::min(x, work_area.left() + work_area.width() - box.width()));
  y = std::max(work_area.top(), std::min(y, work_area.top() + work_area.height() - box.height()));
  return {x, y};
}

}  // namespace tlib::dialog::detail
