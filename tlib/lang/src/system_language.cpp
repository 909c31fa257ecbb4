/*
 * Reduces the process's locale environment to a language code: the first variable that is set and
 * not empty is cut down to a tag, which is then normalised.
 */
#include "tlib/system_language.hpp"

#include <cstdlib>

#include "tlib/language_tag.hpp"

namespace tlib::lang {

std::string locale_name_from(std::string_view value) {
  // language[_territory][.codeset][@modifier]
  const std::string_view base = value.substr(0, value.find_first_of(".@"));
  // "", ".UTF-8" and "C.UTF-8" all end here.
  if (base.empty() || base == "C" || base == "POSIX") return "en";
  std::string tag(base);
  for (char& c : tag)
    if (c == '_') c = '-';
  return tag;
}

std::string system_locale_name() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return locale_name_from(v);
  }
  return "en";
}

std::string_view system_language() { return normalize_language_tag(system_locale_name()); }

}  // namespace tlib::lang
