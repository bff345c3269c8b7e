#pragma once

#include <cstdint>
#include <map>

namespace zelmar::test {

struct ThreadSleep {
  std::uint64_t count = 0;  // How often it has given up the processor to wait: each time it was woken, or still waits.
  bool asleep = false;      // It waits now.

  bool operator==(const ThreadSleep&) const = default;
};

// Those of each thread of this process, by thread id. Empty where the system does not tell, as only Linux does.
std::map<long, ThreadSleep> ThreadSleeps();

}  // namespace zelmar::test
