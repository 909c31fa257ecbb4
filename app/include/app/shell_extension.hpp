// The "/inst" and "/uninst" roads: the file-manager extension library beside the program is
// loaded by path for one call of its registration exports.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace app {

// <program folder>/shell/x64/libQuorvantixShl.so, or that relative path when the program's
// folder cannot be read (then nothing is loaded: the result is "not found").
std::string shell_extension_path();

// install: QxShellSync(program path, flag); otherwise QxShellUninstall(). The error text names
// what failed: the library missing, not loading or lacking an export, or the export's result
// as "0x" and eight hexadecimal digits followed by the library's own error text.
std::expected<void, std::string> sync_shell_extension(bool install, std::uint8_t flag);

// Both roads write a failure as one "[shell] " line on standard error and return 0.
// run_shell_road is the extension's part of either, without closing other instances.
int run_shell_road(bool install);
int run_install_road();
int run_uninstall_road();  // closes the other instances first; it needs the window library

// Asks every other running instance of the program to shut down (a running conversion is
// cancelled instead) over their instance sockets and waits for them, 10 seconds at most in all.
void close_other_instances();

}  // namespace app
