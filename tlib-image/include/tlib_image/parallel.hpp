// Row bands on several threads inside one conversion; one cap for the whole process.
#pragma once

#include <cstddef>
#include <functional>

namespace tlib::image {

// Threads one conversion may use, the calling thread included; 0 restores the default, the
// processors this process may run on. Callers that run several conversions at once lower it.
void set_thread_cap(unsigned threads);
unsigned thread_cap();

// Runs fn(i) for every i in [0, count) on up to thread_cap() threads, the caller's among them,
// and returns when all have run. The first exception thrown by fn is rethrown here.
void run_bands(std::size_t count, const std::function<void(std::size_t)>& fn);

// How many bands to cut `rows` rows into: none thinner than `min_rows`, a few per thread.
std::size_t band_count(std::size_t rows, std::size_t min_rows);

// produce(i) runs on other threads, at most `window` bands ahead of consume; consume(i) runs on
// the calling thread in band order, each after its produce(i) has finished. consume returning
// false stops the run (bands already started still finish). Exceptions as for run_bands.
void run_bands_ordered(std::size_t count, std::size_t window, const std::function<void(std::size_t)>& produce,
                       const std::function<bool(std::size_t)>& consume);

}  // namespace tlib::image
