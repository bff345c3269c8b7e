#include "support/Benchmark.h"

#include <algorithm>
#include <iomanip>
#include <iostream>

namespace zelmar::benchmark {
namespace {

constexpr int Rounds = 5;
constexpr Seconds ShortestRound{0.05};

Seconds TimeCalls(const std::function<void()>& work, long calls) {
  const auto start = std::chrono::steady_clock::now();
  for (long call = 0; call < calls; ++call) {
    work();
  }
  return std::chrono::steady_clock::now() - start;
}

double Microseconds(Seconds time) { return std::chrono::duration<double, std::micro>(time).count(); }

}  // namespace

Seconds Measure(const std::function<void()>& work) {
  long calls = 1;
  while (TimeCalls(work, calls) < ShortestRound) {
    calls *= 2;
  }
  Seconds quickest = Seconds::max();
  for (int round = 0; round < Rounds; ++round) {
    quickest = std::min(quickest, TimeCalls(work, calls));
  }
  return quickest / calls;
}

void Report(std::string_view name, Seconds time, std::string_view floorName, Seconds floor) {
  std::cout << std::fixed << std::setprecision(2) << name << ": " << time / floor << " x " << floorName << " ("
            << std::setprecision(3) << Microseconds(time) << " us against " << Microseconds(floor) << " us)\n";
}

}  // namespace zelmar::benchmark
