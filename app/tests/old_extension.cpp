// An extension of an older release: the registration exports without QxShellLastError. The
// program must not call them when an export is missing.
#include <cstdlib>

extern "C" int QxShellSync(const char*, int) { std::abort(); }
extern "C" int QxShellUninstall() { std::abort(); }
