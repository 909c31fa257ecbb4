// Nemo actions: one key file per target in nemo/actions (Nemo has no submenus of actions; the
// number in the name keeps the targets in order). Nemo filters by extension itself (a folder
// named like an image passes that test: Nemo cannot tell it apart there), and splits Exec like
// a shell after putting the quoted paths in.
#include "faces.hpp"

namespace qx::faces {

namespace {

constexpr std::string_view FILE_PREFIX = "quorvantix-convert-";
constexpr std::string_view FILE_SUFFIX = ".nemo_action";

fs::path file_path(const FaceContext& ctx, std::size_t index) {
  std::string name(FILE_PREFIX);
  name += std::to_string(index) + "-";
  for (const char c : MENU_TARGETS[index].argument)
    name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  name += FILE_SUFFIX;
  return ctx.data_home / "nemo" / "actions" / name;
}

}  // namespace

void sync_nemo(const FaceContext& ctx) {
  std::string extensions;
  // Nemo compares each entry as a plain suffix of the lower-cased name: the dot keeps "xjpg" out.
  for (const std::string_view ext : ACCEPTED_EXTENSIONS) extensions += std::string(ext) + ";";
  for (std::size_t i = 0; i < MENU_TARGETS.size(); ++i) {
    std::string out = "[Nemo Action]\nName=" + desktop_string_value(item_text(MENU_LANGUAGES[0], i)) + "\n";
    for (std::size_t r = 1; r < MENU_LANGUAGES.size(); ++r) {
      for (const std::string& locale : locale_keys(MENU_LANGUAGES[r]))
        out += "Name[" + locale + "]=" + desktop_string_value(item_text(MENU_LANGUAGES[r], i)) + "\n";
    }
    out += "Comment=" + desktop_string_value(std::string(MENU_LANGUAGES[0].title)) + "\n";
    out += "Exec=" +
           desktop_string_value(desktop_exec_argument(ctx.program) + " /auto " +
                                std::string(MENU_TARGETS[i].argument) + " %F") +
           "\n";
    out += "Selection=notnone\nExtensions=" + extensions + "\nQuote=double\n";
    write_if_changed(file_path(ctx, i), out, 0644);
  }
}

void remove_nemo(const FaceContext& ctx) {
  for (std::size_t i = 0; i < MENU_TARGETS.size(); ++i) remove_if_present(file_path(ctx, i));
}

}  // namespace qx::faces
