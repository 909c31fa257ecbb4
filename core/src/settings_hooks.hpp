// Test seam: runs between the settings data reaching the disk and the rename over the old file.
#pragma once

#include <functional>

namespace core::settings_hooks {

void set_before_rename(std::function<void()> hook);

}  // namespace core::settings_hooks
