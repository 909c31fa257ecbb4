// Dolphin (KIO) service menu: one desktop file in kio/servicemenus with an action per target
// under one submenu. KIO shows a user's service menu only when the file is executable, and it
// filters by MIME type, so the accepted extensions are given as their MIME types.
#include <array>

#include "faces.hpp"

namespace qx::faces {

namespace {

constexpr std::string_view FILE_NAME = "quorvantix-convert.desktop";
constexpr std::array<std::string_view, 4> ACTION_IDS = {"quorvantixConvertWebp", "quorvantixConvertPng",
                                                        "quorvantixConvertJpg", "quorvantixConvertPdf"};
// The shared MIME database's types of the accepted extensions.
constexpr std::array<std::string_view, 13> MIME_TYPES = {"image/jpeg",
                                                         "image/png",
                                                         "image/gif",
                                                         "image/bmp",
                                                         "image/x-panasonic-rw",
                                                         "image/vnd.adobe.photoshop",
                                                         "application/pdf",
                                                         "image/svg+xml",
                                                         "image/x-tga",
                                                         "image/webp",
                                                         "image/heif",
                                                         "image/avif",
                                                         "image/tiff"};

fs::path file_path(const FaceContext& ctx) { return ctx.data_home / "kio" / "servicemenus" / FILE_NAME; }

// key=value for the default row, then key[locale]=value for every other row.
template <class Text>
void localized(std::string& out, std::string_view key, Text text) {
  out += std::string(key) + "=" + desktop_string_value(text(MENU_LANGUAGES[0])) + "\n";
  for (std::size_t r = 1; r < MENU_LANGUAGES.size(); ++r) {
    for (const std::string& locale : locale_keys(MENU_LANGUAGES[r]))
      out += std::string(key) + "[" + locale + "]=" + desktop_string_value(text(MENU_LANGUAGES[r])) + "\n";
  }
}

}  // namespace

void sync_dolphin(const FaceContext& ctx) {
  std::string out = "[Desktop Entry]\nType=Service\nMimeType=";
  for (const std::string_view mime : MIME_TYPES) out += std::string(mime) + ";";
  out += "\nActions=";
  for (const std::string_view id : ACTION_IDS) out += std::string(id) + ";";
  out += "\n";
  localized(out, "X-KDE-Submenu", [](const MenuLanguageRow& row) { return std::string(row.title); });
  for (std::size_t i = 0; i < MENU_TARGETS.size(); ++i) {
    out += "\n[Desktop Action " + std::string(ACTION_IDS[i]) + "]\n";
    localized(out, "Name", [i](const MenuLanguageRow& row) { return item_text(row, i); });
    out += "Exec=" +
           desktop_string_value(desktop_exec_argument(ctx.program) + " /auto " +
                                std::string(MENU_TARGETS[i].argument) + " %F") +
           "\n";
  }
  write_if_changed(file_path(ctx), out, 0755);
}

void remove_dolphin(const FaceContext& ctx) { remove_if_present(file_path(ctx)); }

}  // namespace qx::faces
