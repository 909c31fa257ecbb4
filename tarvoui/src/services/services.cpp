#include "services/services.hpp"

namespace tui {
namespace {
const PlatformServices* g_services = nullptr;
}

const PlatformServices& platform_services() { return g_services ? *g_services : headless_services(); }

void set_platform_services(const PlatformServices* services) { g_services = services; }

}  // namespace tui
