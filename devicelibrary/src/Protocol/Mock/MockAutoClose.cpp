#include "Protocol/Mock/MockAutoClose.h"

#include <utility>

#include "Utilities/Exceptions.h"

namespace zelmar::protocol::channel {

MockAutoClose::MockAutoClose(Mock& mock, bool save) : mock_(mock.Open() ? &mock : nullptr), save_(save) {}

MockAutoClose::~MockAutoClose() {
  if (std::uncaught_exceptions() > exceptionsAtOpen_) {
    save_ = false;
  }
  utilities::RunGuarded([this] { Close(); });
}

bool MockAutoClose::Close() {
  Mock* const mock = std::exchange(mock_, nullptr);
  return mock != nullptr && mock->Close(save_);
}

}  // namespace zelmar::protocol::channel
