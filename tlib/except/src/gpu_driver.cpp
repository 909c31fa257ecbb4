#include "crash_state.hpp"

namespace tlib::except::detail {

namespace {
// Graphics drivers' user-space parts on Linux (NVIDIA's, Mesa's loaders and drivers).
constexpr const char* kGpuDriverPrefixes[] = {
    "libnvidia-", "libglx_nvidia", "libegl_nvidia", "libglx_mesa", "libegl_mesa", "libgallium",
    "iris_dri", "crocus_dri", "i965_dri", "radeonsi_dri", "r600_dri", "r300_dri", "nouveau_dri",
    "vmwgfx_dri", "virtio_gpu_dri", "zink_dri", "swrast_dri", "kms_swrast_dri", "libvulkan_intel",
    "libvulkan_radeon", "libvulkan_lvp", "libdrm_amdgpu", "libdrm_intel", "libdrm_nouveau",
    "libdrm_radeon"};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool is_gpu_driver_module(const char* name) {
  for (const char* prefix : kGpuDriverPrefixes) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
      const auto c = static_cast<unsigned char>(name[i]);
      if (c == 0 || c >= 128 || lower(static_cast<char>(c)) != prefix[i]) break;
    }
    if (prefix[i] == '\0') return true;
  }
  return false;
}

}  // namespace tlib::except::detail
