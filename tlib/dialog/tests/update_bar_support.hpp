// The update bar as the tests find it.
#pragma once

#include <QApplication>
#include <QWidget>

#include "tlib/dialog/update_bar.hpp"

namespace dialog_test {

inline std::vector<QWidget*> update_bars() {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == tlib::dialog::UPDATE_BAR_NAME) out.push_back(w);
  return out;
}

inline QWidget* the_update_bar() {
  const auto bars = update_bars();
  return bars.size() == 1 ? bars.front() : nullptr;
}

}  // namespace dialog_test
