// The renderer record in the product's registry store: one value per program path under
// "Software\TarvoUI\Renderer\Probe" and "...\Software", and the process environment.
#pragma once

#include "device/renderer_choice.hpp"

namespace tui {

class RegistryRendererStore final : public RendererStore {
 public:
  void clear_stray_values() override;
  std::optional<std::uint64_t> get(RendererValue value) override;
  bool set(RendererValue value, std::uint64_t data) override;
  void erase(RendererValue value) override;
};

class ProcessEnvironment final : public RendererEnvironment {
 public:
  std::optional<std::string> get(const char* name) override;
  void set(const char* name, const char* value) override;
  void unset(const char* name) override;
};

// The process-wide choice over the registry store and the real environment.
RendererChoice& process_renderer_choice();

}  // namespace tui
