/*
 * Reads how often each thread of the process has gone to sleep, and whether it sleeps now, from
 * the status files under /proc.
 */
#include "support/ThreadSleeps.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace zelmar::test {

std::map<long, ThreadSleep> ThreadSleeps() {
  std::map<long, ThreadSleep> sleeps;
#ifdef __linux__
  constexpr std::string_view CountLabel = "voluntary_ctxt_switches:";
  constexpr std::string_view StateLabel = "State:";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    ThreadSleep& sleep = sleeps[std::stol(task.path().filename().string())];
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      // Matched from the start of the line, so the "nonvoluntary" count is passed over.
      if (line.starts_with(CountLabel)) {
        sleep.count = std::stoull(line.substr(CountLabel.size()));
      } else if (line.starts_with(StateLabel)) {
        // "S (sleeping)" has a capital S; "R (running)" and "D (disk sleep)" have none.
        sleep.asleep = line.find('S', StateLabel.size()) != std::string::npos;
      }
    }
  }
#endif
  return sleeps;
}

}  // namespace zelmar::test
