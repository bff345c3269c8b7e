#include "Protocol/Mock/MockRandom.h"

#include <mutex>
#include <random>
#include <stdexcept>

#include "Platform/Immortal.h"

namespace zelmar::protocol::channel {
namespace {

class MockRandomEngine {
 public:
  static MockRandomEngine& Instance() {
    static platform::Immortal<MockRandomEngine> instance;
    return *instance;
  }

  template <typename Integer>
  Integer Draw(Integer min, Integer max) {
    if (min > max) {
      throw std::invalid_argument("A generator's minimum is above its maximum.");
    }
    const std::lock_guard lock(mutex_);
    return std::uniform_int_distribution<Integer>(min, max)(engine_);
  }

 private:
  std::mutex mutex_;  // Guards engine_.
  std::mt19937 engine_{std::random_device()()};
};

}  // namespace

std::int32_t RandomRange(std::int32_t min, std::int32_t max) { return MockRandomEngine::Instance().Draw(min, max); }

std::uint32_t UnsignedRandomRange(std::uint32_t min, std::uint32_t max) {
  return MockRandomEngine::Instance().Draw(min, max);
}

bool RandomBoolean() { return RandomRange(0, 1) == 1; }

}  // namespace zelmar::protocol::channel
