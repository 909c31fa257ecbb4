#pragma once

namespace service {

// The whole program: a one-shot switch with its exit code, or the single background instance.
int service_main(int argc, char** argv);

}  // namespace service
