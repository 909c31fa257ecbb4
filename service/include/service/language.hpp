// The tray program's current language: one of the 23 codes, from "--lang", the settings file
// or the user's locale.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "service/config_reader.hpp"

namespace service {

// Any locale name or tag to one of the 23 codes: the text up to a space, dot or "@" (the
// codeset and modifier of a locale name), matched by the language-tag rules.
std::string_view normalize_lang(std::string_view tag);

// The user's locale name, none when it cannot be told.
using LocaleSource = std::function<std::optional<std::string>()>;
LocaleSource system_locale_source();

class LanguageState {
 public:
  LanguageState(bool lang_given, LocaleSource locale) : lang_given_(lang_given), locale_(std::move(locale)) {}

  // The tag of "--lang" when given, else the locale ("en" when it cannot be told).
  void init(const std::optional<std::string>& lang_tag);
  void set_tray_language(std::string_view tag) { current_ = normalize_lang(tag); }
  const std::string& current() const { return current_; }

  // At start the settings' "language" wins unless "--lang" was given; "system" or nothing
  // keeps what init chose.
  void apply_at_start(const ConfigSource& config);
  // After the main program announced a settings change: "--lang" no longer counts, and
  // "system" or nothing means the locale again.
  void apply_on_change(const ConfigSource& config);

 private:
  bool lang_given_;
  LocaleSource locale_;
  std::string current_ = "en";
};

}  // namespace service
