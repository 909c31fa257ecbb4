// A few rows of work shared between the calling thread and a small pool of threads kept
// between calls, so a frame pays a wake-up rather than a thread start.
#pragma once

#include <functional>

namespace service {

// Calls body(i) for every i in 0..count-1, on the calling thread and on up to `helpers` pool
// threads, each taking the next index; returns once every call has returned. Helpers that
// start late find nothing left and never touch what body refers to.
void run_in_parallel(int count, int helpers, const std::function<void(int)>& body);

}  // namespace service
