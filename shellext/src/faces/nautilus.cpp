// Nautilus scripts: a folder named by the menu title under nautilus/scripts with one executable
// script per target. Nautilus shows scripts for any selection, so each script applies the
// selection rule itself and starts nothing when the selection does not qualify. Our scripts
// carry a marker line, which is how a refresh finds those of an earlier language.
#include <sys/stat.h>

#include <set>

#include "faces.hpp"

namespace qx::faces {

namespace {

constexpr std::string_view MARKER = "# quorvantix-file-manager-action";

fs::path scripts_dir(const FaceContext& ctx) { return ctx.data_home / "nautilus" / "scripts"; }

// "*.[jJ][pP][gG]" for ".jpg".
std::string shell_case_pattern(std::string_view extension) {
  std::string out = "*";
  for (const char c : extension) {
    if (c >= 'a' && c <= 'z')
      out += std::string("[") + c + static_cast<char>(c - 'a' + 'A') + "]";
    else
      out += c;
  }
  return out;
}

std::string script_text(const FaceContext& ctx, std::size_t index) {
  std::string patterns;
  for (const std::string_view ext : ACCEPTED_EXTENSIONS) {
    if (!patterns.empty()) patterns += "|";
    patterns += shell_case_pattern(ext);
  }
  std::string out = "#!/bin/sh\n";
  out += std::string(MARKER) + " (written by \"Quorvantix /inst\", removed by \"Quorvantix /uninst\")\n";
  out += "# The names come relative to the folder shown; the program is given them whole.\n";
  out += "for f do\n";
  out += "  shift\n";
  out += "  case $f in /*) ;; *) f=$PWD/$f ;; esac\n";
  out += "  if [ -d \"$f\" ]; then exit 0; fi\n";
  out += "  case $f in\n";
  out += "    " + patterns + ") ;;\n";
  out += "    *) exit 0 ;;\n";
  out += "  esac\n";
  out += "  set -- \"$@\" \"$f\"\n";
  out += "done\n";
  out += "[ \"$#\" -gt 0 ] || exit 0\n";
  out += "exec " + shell_quote(ctx.program) + " /auto " + std::string(MENU_TARGETS[index].argument) +
         " \"$@\"\n";
  return out;
}

bool is_ours(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto text = read_if_present(file);
  return text && text->find(std::string("\n") + std::string(MARKER)) != std::string::npos;
}

// Our scripts in the scripts folder and its direct subfolders.
std::vector<fs::path> our_scripts(const fs::path& root) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (entry.is_symlink(ec)) continue;
    if (entry.is_directory(ec)) {
      std::error_code inner;
      for (const auto& file : fs::directory_iterator(entry.path(), inner))
        if (is_ours(file.path())) found.push_back(file.path());
    } else if (is_ours(entry.path())) {
      found.push_back(entry.path());
    }
  }
  return found;
}

void remove_scripts(const fs::path& root, const std::set<fs::path>& keep) {
  for (const fs::path& file : our_scripts(root)) {
    if (keep.count(file)) continue;
    remove_if_present(file);
    // The folder goes with its last script, unless the user keeps something else there.
    if (file.parent_path() != root) {
      std::error_code ec;
      if (fs::is_empty(file.parent_path(), ec) && !ec) fs::remove(file.parent_path(), ec);
    }
  }
}

}  // namespace

void sync_nautilus(const FaceContext& ctx) {
  const fs::path folder = scripts_dir(ctx) / std::string(ctx.row->title);
  std::set<fs::path> wanted;
  for (std::size_t i = 0; i < MENU_TARGETS.size(); ++i) wanted.insert(folder / item_text(*ctx.row, i));
  remove_scripts(scripts_dir(ctx), wanted);
  for (std::size_t t = 0; t < MENU_TARGETS.size(); ++t)
    write_if_changed(folder / item_text(*ctx.row, t), script_text(ctx, t), 0755);
}

void remove_nautilus(const FaceContext& ctx) { remove_scripts(scripts_dir(ctx), {}); }

}  // namespace qx::faces
