#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "support/Peers/FakeBlockReceiver.h"
#include "support/Peers/FakeVexaHub.h"

namespace zelmar::test {

// A hub's update service, with the file that it reads its package from. It must outlive the hub. Safe to use from any
// thread.
class FakeUpdateService {
 public:
  // Status records in hexadecimal, one for each query; the last is repeated. An empty one refuses the query.
  using Script = std::vector<std::string>;

  void Install(FakeVexaHub& hub);

  // The first holds from now on, the second from the next request to parse the package. A power reset makes it idle.
  void Follow(const Script& script);
  void FollowOnceStarted(Script script);

  FakeBlockReceiver& Files() { return files_; }

  // "zfwup" with its payload, or "power_reset".
  std::vector<std::string> Commands() const;

 private:
  utilities::Bytes Act(const WireRequest& request);
  utilities::Bytes Report(const WireRequest& request);
  utilities::Bytes Reset(const WireRequest& request);

  static constexpr char Idle[] = "02 00 00 00 00 00 00";

  FakeBlockReceiver files_;

  mutable std::mutex mutex_;  // Guards everything below.
  std::deque<std::string> statuses_{Idle};
  Script onceStarted_{"02 ff 00 0b 00 00 00"};
  std::vector<std::string> commands_;
};

}  // namespace zelmar::test
