/*
 * Translates interface text by looking up a phrase in any language and returning its counterpart
 * in the current one. The embedded text is parsed once into groups, each holding one phrase per
 * language, plus a map from every phrase to its group. Lookups read that fixed table and an atomic
 * language index, so a language change takes effect at the next lookup. The remaining functions
 * turn saved or system language names into one of the known codes.
 */
#include "core/translate.hpp"

#include <atomic>
#include <cstdlib>

#include "core/settings.hpp"
#include "utf8_text.hpp"

namespace core {

namespace {

// Relaxed order is enough because the index stands alone: no other data is published through it.
std::atomic<std::size_t> language_index{0};

std::optional<std::size_t> code_index(std::string_view code) {
  for (std::size_t i = 0; i < LANGUAGE_COUNT; ++i)
    if (LANGUAGE_CODES[i] == code) return i;
  return std::nullopt;
}

bool only_space(std::string_view line) { return utf8::trim_space(line).empty(); }

const TranslationTable& table() {
  static const TranslationTable t = build_translation_table();  // built once, thread-safe
  return t;
}

template <class Args>
std::string format_with(std::string_view key, const Args& args) {
  // The key is translated first, then its placeholders are filled from left to right; %s and %d
  // are treated alike, since the arguments are already text. "%s of %d" with "3" and "7" gives "3
  // of 7". A placeholder without an argument stays as written, and inserted text is not scanned
  // again.
  const std::string pattern = tr(key);
  std::string out;
  auto next_arg = std::begin(args);
  std::size_t pos = 0;
  for (;;) {
    const std::size_t pct = pattern.find('%', pos);
    if (pct == std::string::npos) break;
    out.append(pattern, pos, pct - pos);
    const bool placeholder =
        pct + 1 < pattern.size() && (pattern[pct + 1] == 's' || pattern[pct + 1] == 'd');
    if (placeholder && next_arg != std::end(args)) {
      out += *next_arg++;
      pos = pct + 2;
    } else {
      out += '%';
      pos = pct + 1;
    }
  }
  out.append(pattern, pos);
  return out;
}

}  // namespace

TranslationTable build_translation_table(std::string_view text) {
  TranslationTable t;
  text = strip_bom(text);
  bool open = false;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A blank line ends the group, but a new one is created only at the next usable line, so runs
    // of blank lines leave no empty groups.
    if (only_space(line)) {
      open = false;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const auto index = code_index(utf8::trim_space(line.substr(0, eq)));
    // The value is not trimmed, so spaces next to the "=" belong to the phrase.
    const std::string_view value = line.substr(eq + 1);
    if (!index || value.empty()) continue;
    if (!open) {
      t.groups.emplace_back();
      open = true;
    }
    t.groups.back()[*index] = std::string(value);
  }
  // When the same phrase occurs in several groups, try_emplace keeps the first group.
  for (std::size_t g = 0; g < t.groups.size(); ++g)
    for (const auto& text_in_language : t.groups[g])
      if (text_in_language) t.map.try_emplace(*text_in_language, g);
  return t;
}

TranslationTable build_translation_table() { return build_translation_table(embedded_translations()); }

std::string tr(std::string_view text) {
  const TranslationTable& t = table();
  const auto it = t.map.find(std::string(text));
  if (it == t.map.end()) return std::string(text);
  const auto& group = t.groups[it->second];
  // Falls back from the current language to the group's first one, then to the text as given.
  if (const auto& s = group[current_language()]) return *s;
  if (const auto& en = group[0]) return *en;
  return std::string(text);
}

std::string tr_format(std::string_view key, std::initializer_list<std::string_view> args) {
  return format_with(key, args);
}

std::string tr_format(std::string_view key, const std::vector<std::string>& args) { return format_with(key, args); }

// An unknown code selects the first language.
void set_language(std::string_view code) { language_index.store(code_index(code).value_or(0), std::memory_order_relaxed); }

std::size_t current_language() { return language_index.load(std::memory_order_relaxed); }

bool is_rtl() { return LANGUAGE_CODES[current_language()] == "ar"; }

std::optional<std::string_view> lang_from_system(std::string_view name) {
  name = utf8::trim_space(name);
  if (name == "zh") return LANGUAGE_CODES[5];
  if (auto i = code_index(name)) return LANGUAGE_CODES[*i];
  return std::nullopt;
}

std::string_view supported_language(std::string_view tag) {
  const std::string_view code = tlib::lang::normalize_language_tag(tag);
  if (auto i = code_index(code)) return LANGUAGE_CODES[*i];
  return LANGUAGE_CODES[0];
}

std::string_view pick_language(std::optional<std::string_view> saved, std::string_view system_name,
                               std::string_view fallback_tag) {
  // A saved choice that is not blank settles the matter: if it is unsupported the result is the
  // first language, not the system's.
  if (saved && !utf8::trim_space(*saved).empty()) return supported_language(*saved);
  if (auto code = lang_from_system(system_name)) return *code;
  return supported_language(fallback_tag);
}

std::string system_language_name() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // A variable set to nothing counts as unset, so the next one is tried.
    if (!v || !*v) continue;
    std::string_view s = v;
    // "de_DE.UTF-8@euro" becomes "de_DE.UTF-8" and then "de_DE"; a name without these marks is
    // kept whole.
    s = s.substr(0, s.find('@'));
    s = s.substr(0, s.find('.'));
    return std::string(s);
  }
  return {};
}

}  // namespace core
