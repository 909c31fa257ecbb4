#pragma once

#include <string>
#include <string_view>

namespace tlib::lang {

// The user's locale name as a tag: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty, without its codeset and modifier, "_" written as "-" ("pt_PT.UTF-8" gives
// "pt-PT", "sr_RS@latin" gives "sr-RS"). "C", "POSIX" and no setting at all give "en".
std::string system_locale_name();

// normalize_language_tag of system_locale_name: one of LANGUAGE_CODES.
std::string_view system_language();

// The part of system_locale_name that works on a given locale value.
std::string locale_name_from(std::string_view locale_value);

}  // namespace tlib::lang
