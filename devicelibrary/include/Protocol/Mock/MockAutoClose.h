#pragma once

#include <exception>

#include "Protocol/Mock/Mock.h"

namespace zelmar::protocol::channel {

// Keeps a simulated device's document open. Nothing is saved when an exception ends the scope, since the changes may be
// half made.
class [[nodiscard]] MockAutoClose {
 public:
  MockAutoClose(Mock& mock, bool save);
  ~MockAutoClose();

  MockAutoClose(const MockAutoClose&) = delete;
  MockAutoClose& operator=(const MockAutoClose&) = delete;

  // False when the document could not be opened. Its operations must then not be used.
  bool IsOpen() const { return mock_ != nullptr; }

  void SetSave(bool save) { save_ = save; }

  // Closes now, for a caller that needs the outcome. False when the document was not open or could not be saved.
  bool Close();

 private:
  Mock* mock_;  // Null unless the document is open.
  bool save_;
  const int exceptionsAtOpen_ = std::uncaught_exceptions();
};

}  // namespace zelmar::protocol::channel
