/*
 * Translates Qt key presses, modifiers and CSS cursor keywords into the values each side expects.
 * map_key names the key itself, while key_character finds the character it would type; both use 0
 * for no answer.
 */
#include "window/key_mapping.hpp"

#include "css/vocabulary.hpp"
#include "events/event.hpp"

namespace tui {
namespace {

constexpr std::int32_t KEY_F1 = 274;
constexpr quint32 KEYSYM_UNICODE = 0x01000000;  // keysyms that carry a code point directly

struct Named {
  int qt;
  std::int32_t code;
};

constexpr Named NAMED[] = {
    {Qt::Key_Backspace, 256}, {Qt::Key_Tab, 257},      {Qt::Key_Backtab, 257}, {Qt::Key_Return, 258},
    {Qt::Key_Enter, 258},     {Qt::Key_Escape, 259},   {Qt::Key_Delete, 260},  {Qt::Key_Insert, 261},
    {Qt::Key_Home, 262},      {Qt::Key_End, 263},      {Qt::Key_PageUp, 264},  {Qt::Key_PageDown, 265},
    {Qt::Key_Left, 266},      {Qt::Key_Right, 267},    {Qt::Key_Up, 268},      {Qt::Key_Down, 269},
    {Qt::Key_Shift, 270},     {Qt::Key_Control, 271},  {Qt::Key_Alt, 272},     {Qt::Key_Meta, 273},
    {Qt::Key_Super_L, 273},   {Qt::Key_Super_R, 273},
};

}  // namespace

std::int32_t map_key(int k, const QString& text) {
  if (k == Qt::Key_Space || (k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
  // The function keys are consecutive on both sides: F5 gives 274 + 4 = 278.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return KEY_F1 + (k - Qt::Key_F1);
  for (const Named& n : NAMED) {
    if (n.qt == k) return n.code;
  }
  const QList<uint> ucs = text.toUcs4();
  // Other keys count only if their text is exactly one printable code point; control characters
  // and longer text give 0.
  return ucs.size() == 1 && ucs[0] > 31 && ucs[0] != 127 ? static_cast<std::int32_t>(ucs[0]) : 0;
}

std::int32_t key_character(const QKeyEvent& e) {
  const quint32 sym = e.nativeVirtualKey();
  // Keysyms in these two ranges equal their Latin-1 code points, and the gap between them holds
  // control codes.
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return static_cast<std::int32_t>(sym);
  // The offset is taken off to get the code point: 0x010020AC gives 0x20AC, the euro sign.
  if (sym > KEYSYM_UNICODE && sym <= KEYSYM_UNICODE + 0x10FFFF) return static_cast<std::int32_t>(sym - KEYSYM_UNICODE);
  // No keysym (other platforms): the text, unless Ctrl turned it into a control character.
  const QList<uint> ucs = e.text().toUcs4();
  if (ucs.size() == 1 && ucs[0] > 31 && ucs[0] != 127) return static_cast<std::int32_t>(ucs[0]);
  const int k = e.key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z)
    return (e.modifiers() & Qt::ShiftModifier) ? k : k - Qt::Key_A + 'a';
  if (k >= Qt::Key_Space && k <= Qt::Key_AsciiTilde) return k;
  return 0;
}

std::int32_t key_modifiers(Qt::KeyboardModifiers m) {
  std::int32_t bits = 0;
  if (m & Qt::ShiftModifier) bits |= MOD_SHIFT;
  if (m & Qt::ControlModifier) bits |= MOD_CTRL;
  if (m & Qt::AltModifier) bits |= MOD_ALT;
  if (m & Qt::MetaModifier) bits |= MOD_WIN;
  return bits;
}

Qt::CursorShape cursor_for_keyword(std::uint8_t k) {
  switch (k) {
    case KW_NONE: return Qt::BlankCursor;
    case KW_COL_RESIZE: case KW_EW_RESIZE: case KW_E_RESIZE: case KW_W_RESIZE: return Qt::SizeHorCursor;
    case KW_ROW_RESIZE: case KW_NS_RESIZE: case KW_N_RESIZE: case KW_S_RESIZE: return Qt::SizeVerCursor;
    // Qt names the diagonals by their slope: BDiag runs from bottom left to top right, FDiag from
    // top left to bottom right.
    case KW_NESW_RESIZE: return Qt::SizeBDiagCursor;
    case KW_NWSE_RESIZE: return Qt::SizeFDiagCursor;
    case KW_MOVE: case KW_GRABBING: case KW_ALL_SCROLL: return Qt::SizeAllCursor;
    case KW_POINTER: case KW_GRAB: return Qt::PointingHandCursor;
    case KW_TEXT: case KW_VERTICAL_TEXT: return Qt::IBeamCursor;
    case KW_CROSSHAIR: case KW_CELL: return Qt::CrossCursor;
    case KW_WAIT: return Qt::WaitCursor;
    case KW_PROGRESS: return Qt::BusyCursor;
    case KW_HELP: return Qt::WhatsThisCursor;
    case KW_NOT_ALLOWED: case KW_NO_DROP: return Qt::ForbiddenCursor;
    // Covers auto as well as keywords with no case above.
    default: return Qt::ArrowCursor;
  }
}

}  // namespace tui
