// The whole life of the main program on its main thread.
#pragma once

namespace app {

// The result is the process's exit code: 0 on every road but the headless one, whose code
// tells whether everything converted.
int app_main(int argc, char** argv);

}  // namespace app
