/*
 * Offers the conversion submenu for a selection and starts the main program for the item chosen.
 * Initialize must come first: it fills paths_, which QueryContextMenu checks before adding items
 * and InvokeCommand passes on to the launcher. Item position, command offset and index into
 * MENU_TARGETS are the same number throughout. Exceptions are caught in these three methods and do
 * not reach the host.
 */
#include "menu_handler.hpp"

#include <sys/stat.h>

#include <cstdlib>

#include "launch.hpp"
#include "menu_tables.hpp"

namespace qx {

namespace {

constexpr std::uint32_t MENU_ITEM_COUNT = MENU_TARGETS.size();
constexpr std::string_view ICON_FILE_NAME = "quorvantix.png";

std::string& cached_menu_icon() {
  static std::string icon;
  return icon;
}

// Releases a host interface when the scope ends.
template <class I>
struct Held {
  I* p = nullptr;
  ~Held() {
    if (p) p->Release();
  }
};

}  // namespace

std::string menu_icon() {
  std::string& icon = cached_menu_icon();
  // Only a hit is stored, so once an icon is found its file is not checked again.
  if (icon.empty()) {
    const std::string candidate = parent_path(get_main_exe_path()) + "/" + std::string(ICON_FILE_NAME);
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) icon = candidate;
  }
  return icon;
}

HRESULT MenuHandler::Initialize(const void*, IDataObject* data, const void*) {
  try {
    paths_.clear();
    if (!data) return E_INVALIDARG;
    std::uint32_t count = 0;
    if (!succeeded(data->GetFileCount(&count))) return E_INVALIDARG;
    for (std::uint32_t i = 0; i < count; ++i) {
      char* path = nullptr;
      // Each name is taken whole: a cut name could name another file that exists.
      if (succeeded(data->GetFilePath(i, &path)) && path) paths_.emplace_back(path);
      std::free(path);
    }
    // A refused selection leaves paths_ empty, so QueryContextMenu adds nothing even if the host
    // carries on after the error.
    if (has_convertible_file(paths_)) return S_OK;
    paths_.clear();
    return E_INVALIDARG;
  } catch (...) {
    paths_.clear();
    return E_OUTOFMEMORY;
  }
}

HRESULT MenuHandler::QueryContextMenu(IMenu* menu, std::uint32_t index, std::uint32_t first_id,
                                      std::uint32_t last_id, std::uint32_t flags) {
  try {
    const HRESULT nothing = make_success_count(0);
    // The order matters: the subtraction is unsigned and would wrap to a huge range if last_id
    // were below first_id. Four items need four ids, so 100 to 103 is enough and 100 to 102 adds
    // nothing.
    if (!menu || (flags & CMF_DEFAULTONLY) || paths_.empty() || last_id < first_id ||
        last_id - first_id < MENU_ITEM_COUNT - 1)
      return nothing;
    // Drops this method's reference to the popup on every way out, early returns and exceptions
    // included.
    Held<IMenu> popup;
    if (!succeeded(menu->CreatePopup(&popup.p)) || !popup.p) return nothing;
    const MenuLanguageRow& row = find_menu_strings();
    for (std::uint32_t position = 0; position < MENU_ITEM_COUNT; ++position) {
      const std::string text = format_menu_item(row.item_format, MENU_TARGETS[position].label);
      (void)popup.p->InsertItem(position, first_id + position, text.c_str());
    }
    if (!succeeded(menu->InsertPopup(index, std::string(row.title).c_str(), popup.p))) return nothing;
    if (const std::string icon = menu_icon(); !icon.empty()) (void)menu->SetItemIcon(index, icon.c_str());
    return make_success_count(MENU_ITEM_COUNT);
  } catch (...) {
    return make_success_count(0);
  }
}

HRESULT MenuHandler::InvokeCommand(const CMINVOKECOMMANDINFO* info) {
  try {
    if (!info) return E_INVALIDARG;
    if ((info->verb >> 16) != 0) return E_FAIL;  // text verbs are not offered
    // The low 16 bits are the offset from first_id: 2 is the third item inserted and launches with
    // "JPG".
    const std::uintptr_t offset = info->verb & 0xFFFF;
    if (offset >= MENU_ITEM_COUNT) return E_INVALIDARG;
    launch_converter(MENU_TARGETS[offset].argument, paths_);
    return S_OK;
  } catch (...) {
    return S_OK;  // a launch that cannot be prepared does nothing, like one that fails
  }
}

HRESULT MenuHandler::GetCommandString(std::uintptr_t, std::uint32_t, std::uint32_t*, char*, std::uint32_t) {
  return E_NOTIMPL;
}

}  // namespace qx
