// The classic context-menu handler: one submenu with the four targets for a qualifying selection.
#pragma once

#include <string>
#include <vector>

#include "com_object.hpp"

namespace qx {

class MenuHandler final : public ComObject<IShellExtInit, IContextMenu> {
 public:
  HRESULT Initialize(const void* folder, IDataObject* data, const void* program_key) override;
  HRESULT QueryContextMenu(IMenu* menu, std::uint32_t index, std::uint32_t first_id, std::uint32_t last_id,
                           std::uint32_t flags) override;
  HRESULT InvokeCommand(const CMINVOKECOMMANDINFO* info) override;
  HRESULT GetCommandString(std::uintptr_t command, std::uint32_t type, std::uint32_t* reserved, char* name,
                           std::uint32_t size) override;

 private:
  std::vector<std::string> paths_;
};

// The submenu's picture: "quorvantix.png" beside the main program, found once per load; ""
// while there is none (the next menu looks again).
std::string menu_icon();

}  // namespace qx
