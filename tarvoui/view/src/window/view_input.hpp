// Qt input events of a view turned into the document's input: keys, characters, pointer,
// wheel, focus, input method, cursor shapes and the edit pop-up menu.
#pragma once

#include <QEvent>
#include <QVariant>

namespace tui {

class ViewWidget;

void view_input_attach(ViewWidget& widget);
void view_input_detach(ViewWidget& widget);
// True when the event was taken.
bool view_input_event(ViewWidget& widget, QEvent* event);
QVariant view_input_query(const ViewWidget& widget, Qt::InputMethodQuery query);
void view_input_caret_tick(ViewWidget& widget);
void view_input_tooltip_due(ViewWidget& widget);

}  // namespace tui
