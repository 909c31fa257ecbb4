// Finding the main program and starting it for a target and a list of files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx {

inline constexpr std::string_view SHELL_EXT_KEY = "Software\\Tarvonet\\Quorvantix\\ShellExt";
inline constexpr std::string_view EXE_PATH_VALUE = "ExePath";
inline constexpr std::string_view MAIN_PROGRAM_NAME = "Quorvantix";
// Where the library lies under the installation folder.
inline constexpr std::string_view LIBRARY_SUBPATH = "shell/x64/libQuorvantixShl.so";

// The text before the last '/'; "" without one.
std::string parent_path(std::string_view path);
// The folder of the library's own file, made absolute.
std::string module_folder();
// "ExePath" when it is absolute and names a regular file; else the program two folders above
// the library (shell/x64 under the installation folder).
std::string get_main_exe_path();
// Starts `program /auto ARGUMENT paths...` from an argument vector, in the program's folder,
// detached (the host never reaps it); nothing for an empty list; failures are silent.
void launch_converter(std::string_view argument, const std::vector<std::string>& paths);

}  // namespace qx
