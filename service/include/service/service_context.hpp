// What the tray program's parts share for the whole run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "service/config_reader.hpp"
#include "service/language.hpp"
#include "service/main_program.hpp"
#include "service/translation.hpp"

namespace service {

struct ServiceContext {
  LanguageState language;
  TranslationTable translations;
  ConfigSource config;
  MainProgramLauncher launcher;
  std::filesystem::path main_program;
  // The language of the update request: the start-up choice before the settings file's.
  std::string update_language;

  std::string tr(std::string_view korean) const { return translations.translate(korean, language.current()); }
};

}  // namespace service
