/*
 * Replaces the places in a text that reveal the user's name with %USER%. Whole home folder paths
 * go first, then the name inside well-known parent folders, then the numeric runtime folder; each
 * step works on the result of the one before.
 */
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/utf8.hpp"
#include "tlib/except/log_ring.hpp"

namespace tlib::except {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::string out;
  std::size_t pos = 0;
  // Searches only the original text, so a replacement that contains the pattern cannot cause an
  // endless loop.
  while (true) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  if (pos == 0) return;
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

// An environment value, only when it is valid UTF-8.
const char* text_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return nullptr;
  const std::string_view v = value;
  return platform::is_valid_utf8(v) ? value : nullptr;
}

}  // namespace

std::string scrub_user_name(std::string_view input) {
  std::string text(input);
  for (const char* var : {"USERPROFILE", "HOME"}) {
    const char* value = text_env(var);
    // The minimum length keeps a home folder of "/" from turning every slash into the marker.
    if (value && std::string_view(value).size() >= 4) replace_all(text, value, "%USER%");
  }
  const char* name = text_env("USERNAME");
  if (!name) name = text_env("USER");
  if (name && std::string_view(name).size() >= 2) {
    const std::string n = name;
    replace_all(text, "\\Users\\" + n + "\\", "\\Users\\%USER%\\");
    // The Linux places that carry the user's name.
    for (std::string_view prefix : {"/home/", "/media/", "/run/media/"}) {
      // The closing slash makes the name match as a whole folder: with the user "ann",
      // /media/ann/disk changes and /media/anna/disk does not.
      replace_all(text, std::string(prefix) + n + "/", std::string(prefix) + "%USER%/");
    }
  }
  // The per-user runtime folder names the user by number.
  replace_all(text, "/run/user/" + std::to_string(getuid()) + "/", "/run/user/%USER%/");
  return text;
}

}  // namespace tlib::except
