#include "command.hpp"

#include <cstdlib>
#include <cstring>

#include "launch.hpp"
#include "menu_tables.hpp"

namespace qx {

namespace {
constexpr std::uint64_t CHILD_COUNT = MENU_TARGETS.size();
}

HRESULT duplicate_text(const std::string& text, char** out) {
  if (!out) return E_POINTER;
  *out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), text.size() + 1);
  return S_OK;
}

std::vector<std::string> item_array_to_paths(IShellItemArray* items) {
  std::vector<std::string> paths;
  std::uint32_t count = 0;
  if (!items || !succeeded(items->GetCount(&count))) return paths;
  for (std::uint32_t i = 0; i < count; ++i) {
    IShellItem* item = nullptr;
    if (!succeeded(items->GetItemAt(i, &item)) || !item) continue;
    char* name = nullptr;
    if (succeeded(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) paths.emplace_back(name);
    std::free(name);
    item->Release();
  }
  return paths;
}

namespace {

HRESULT not_implemented(char** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

// The focus test against the platform's folder-view windows has no counterpart among Linux
// file managers: the command is never hidden for that reason.
bool is_file_view_focused() { return false; }

}  // namespace

void RootCommand::capture_selection(IShellItemArray* items) {
  if (!items || captured_) return;
  captured_ = true;
  paths_ = item_array_to_paths(items);
  qualifies_ = has_convertible_file(paths_);
}

HRESULT RootCommand::GetTitle(IShellItemArray* items, char** name) {
  try {
    capture_selection(items);
    return duplicate_text(std::string(find_menu_strings().title), name);
  } catch (...) {
    if (name) *name = nullptr;
    return E_OUTOFMEMORY;
  }
}

HRESULT RootCommand::GetIcon(IShellItemArray*, char** icon) {
  try {
    return duplicate_text(get_main_exe_path() + ",0", icon);
  } catch (...) {
    if (icon) *icon = nullptr;
    return E_OUTOFMEMORY;
  }
}

HRESULT RootCommand::GetToolTip(IShellItemArray*, char** tip) { return not_implemented(tip); }

HRESULT RootCommand::GetCanonicalName(GUID* name) {
  if (!name) return E_POINTER;
  *name = GUID_NULL;
  return S_OK;
}

HRESULT RootCommand::GetState(IShellItemArray* items, int, std::uint32_t* state) {
  if (!state) return E_POINTER;
  try {
    capture_selection(items);
  } catch (...) {
    qualifies_ = false;
  }
  *state = (!qualifies_ || is_file_view_focused()) ? ECS_HIDDEN : ECS_ENABLED;
  return S_OK;
}

HRESULT RootCommand::Invoke(IShellItemArray*, IUnknown*) { return S_OK; }

HRESULT RootCommand::GetFlags(std::uint32_t* flags) {
  if (!flags) return E_POINTER;
  *flags = ECF_HASSUBCOMMANDS;
  return S_OK;
}

HRESULT RootCommand::EnumSubCommands(IEnumExplorerCommand** commands) {
  try {
    if (!commands) return E_POINTER;
    *commands = nullptr;
    return create_and_query<CommandEnum>(IID_IEnumExplorerCommand, reinterpret_cast<void**>(commands),
                                         paths_);
  } catch (...) {
    return exception_to_hresult();
  }
}

HRESULT SubCommand::GetTitle(IShellItemArray*, char** name) {
  try {
    return duplicate_text(format_menu_item(find_menu_strings().item_format, MENU_TARGETS.at(index_).label),
                          name);
  } catch (...) {
    if (name) *name = nullptr;
    return E_OUTOFMEMORY;
  }
}

HRESULT SubCommand::GetIcon(IShellItemArray*, char** icon) { return not_implemented(icon); }
HRESULT SubCommand::GetToolTip(IShellItemArray*, char** tip) { return not_implemented(tip); }

HRESULT SubCommand::GetCanonicalName(GUID* name) {
  if (!name) return E_POINTER;
  *name = GUID_NULL;
  return S_OK;
}

HRESULT SubCommand::GetState(IShellItemArray*, int, std::uint32_t* state) {
  if (!state) return E_POINTER;
  *state = ECS_ENABLED;
  return S_OK;
}

HRESULT SubCommand::Invoke(IShellItemArray* items, IUnknown*) {
  try {
    std::vector<std::string> chosen = item_array_to_paths(items);
    if (chosen.empty()) chosen = paths_;
    if (!has_convertible_file(chosen)) return E_FAIL;
    launch_converter(MENU_TARGETS.at(index_).argument, chosen);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT SubCommand::GetFlags(std::uint32_t* flags) {
  if (!flags) return E_POINTER;
  *flags = ECF_DEFAULT;
  return S_OK;
}

HRESULT SubCommand::EnumSubCommands(IEnumExplorerCommand** commands) {
  if (commands) *commands = nullptr;
  return E_NOTIMPL;
}

HRESULT CommandEnum::Next(ULONG count, IExplorerCommand** commands, ULONG* fetched) {
  ULONG i = 0;
  try {
    if (!commands && count > 0) return E_POINTER;
    while (i < count && index_ < CHILD_COUNT) {
      const HRESULT hr =
          create_and_query<SubCommand>(IID_IExplorerCommand, reinterpret_cast<void**>(&commands[i]),
                                       static_cast<std::size_t>(index_), paths_);
      if (!succeeded(hr)) throw HresultError(hr, "child");
      ++index_;
      ++i;
    }
    if (fetched) *fetched = i;
    return i == count ? S_OK : S_FALSE;
  } catch (...) {
    if (fetched) *fetched = i;
    return exception_to_hresult();
  }
}

HRESULT CommandEnum::Skip(ULONG count) {
  index_ += count;
  return index_ > CHILD_COUNT ? S_FALSE : S_OK;
}

HRESULT CommandEnum::Reset() {
  index_ = 0;
  return S_OK;
}

HRESULT CommandEnum::Clone(IEnumExplorerCommand** copy) {
  if (copy) *copy = nullptr;
  return E_NOTIMPL;
}

}  // namespace qx
