#pragma once

namespace zelmar::utilities::event {

// Lives for one publication: receivers copy what they keep.
template <typename T>
struct EventArgs {
  T value;
};

template <typename T>
class Subscriber {
 public:
  virtual ~Subscriber() = default;

  // Called on the publishing thread. `sender` is the publisher.
  virtual void OnEvent(void* sender, const EventArgs<T>& args) = 0;
};

}  // namespace zelmar::utilities::event
