#include "service/language.hpp"

#include "tlib/language_tag.hpp"
#include "tlib/system_language.hpp"
#include "tlib/text.hpp"

namespace service {

namespace {

constexpr std::size_t MAX_TAG_CHARS = 38;

bool is_system_choice(const std::optional<std::string>& value) {
  return !value || value->empty() || tlib::equals_ascii_ci(*value, "system");
}

}  // namespace

std::string_view normalize_lang(std::string_view tag) {
  while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
  const std::size_t end = tag.find_first_of(" .@");
  tag = tag.substr(0, std::min({end, tag.size(), MAX_TAG_CHARS}));
  return tlib::lang::normalize_language_tag(tag);
}

LocaleSource system_locale_source() {
  return [] { return std::optional<std::string>(tlib::lang::system_locale_name()); };
}

void LanguageState::init(const std::optional<std::string>& lang_tag) {
  if (lang_tag) {
    set_tray_language(*lang_tag);
    return;
  }
  const auto locale = locale_ ? locale_() : std::nullopt;
  set_tray_language(locale.value_or("en"));
}

void LanguageState::apply_at_start(const ConfigSource& config) {
  if (lang_given_) return;
  const auto value = config.get_string("language", LANGUAGE_CAPACITY);
  if (!is_system_choice(value)) set_tray_language(*value);
}

void LanguageState::apply_on_change(const ConfigSource& config) {
  const auto value = config.get_string("language", LANGUAGE_CAPACITY);
  if (!is_system_choice(value)) {
    set_tray_language(*value);
    return;
  }
  if (const auto locale = locale_ ? locale_() : std::nullopt) set_tray_language(*locale);
}

}  // namespace service
