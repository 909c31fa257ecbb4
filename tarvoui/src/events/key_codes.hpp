// Key codes as the view delivers them: ASCII for space, digits and upper-case letters, named
// keys from 256, otherwise the character the key maps to.
#pragma once

#include <cstdint>

namespace tui {

enum KeyCode : std::int32_t {
  KEY_SPACE = 32,
  KEY_A = 65, KEY_C = 67, KEY_V = 86, KEY_X = 88, KEY_Y = 89, KEY_Z = 90,
  KEY_BACKSPACE = 256, KEY_TAB, KEY_ENTER, KEY_ESCAPE, KEY_DELETE, KEY_INSERT, KEY_HOME, KEY_END,
  KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_SHIFT, KEY_CTRL, KEY_ALT,
  KEY_WINDOWS, KEY_F1,
};

}  // namespace tui
