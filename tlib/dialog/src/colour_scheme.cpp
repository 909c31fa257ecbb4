#include <QGuiApplication>
#include <QPalette>
#include <cstdlib>
#include <string>

#include "tlib/dialog/common.hpp"
#include "tlib/text.hpp"

namespace tlib::dialog {

bool system_prefers_dark() {
  if (const char* forced = std::getenv("QUORVANTIX_COLOR_SCHEME")) {
    if (tlib::equals_ascii_ci(forced, "dark")) return true;
    if (tlib::equals_ascii_ci(forced, "light")) return false;
  }
  if (const char* gtk = std::getenv("GTK_THEME"); gtk && tlib::ascii_lower(gtk).find("dark") != std::string::npos)
    return true;
  const QPalette pal = QGuiApplication::palette();
  return pal.color(QPalette::Window).lightness() < pal.color(QPalette::WindowText).lightness();
}

}  // namespace tlib::dialog
