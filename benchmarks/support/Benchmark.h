#pragma once

#include <chrono>
#include <functional>
#include <string_view>

// A time alone says more about the machine than about the code. So each benchmark reports its time as a multiple of a
// floor: the least that the same job could cost, measured in the same run.
namespace zelmar::benchmark {

using Seconds = std::chrono::duration<double>;

// The time of one call of `work`: the mean of the quickest of several rounds.
Seconds Measure(const std::function<void()>& work);

// Prints one line with both times and their ratio.
void Report(std::string_view name, Seconds time, std::string_view floorName, Seconds floor);

// Stops the optimiser from dropping the work that made `value`.
template <typename T>
void Keep(const T& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

}  // namespace zelmar::benchmark
