// Qt keys to the document's key codes and characters, and CSS cursor keywords to Qt cursors.
#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace tui {

// Space, digits and letters keep their upper-case ASCII values; named keys take 256 and up;
// other keys their character, or 0.
std::int32_t map_key(int qt_key, const QString& text);
// The character a key press produces with Ctrl and Alt taken away, for shortcuts: Ctrl+C
// gives 'c'. Read from the X keysym where the platform reports one.
std::int32_t key_character(const QKeyEvent& event);
std::int32_t key_modifiers(Qt::KeyboardModifiers modifiers);
// A CSS cursor keyword; BlankCursor for "none".
Qt::CursorShape cursor_for_keyword(std::uint8_t keyword);

}  // namespace tui
