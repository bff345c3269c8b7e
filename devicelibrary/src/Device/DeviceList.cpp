/*
 * Turns the arrivals and departures of connections into a list of started devices. Each change is
 * counted and run on the queue's thread, which identifies the device, then restarts a known one or
 * starts and lists a new one; a departure detaches the connection. These steps note a pending
 * event, and the change that brings the count to zero publishes it. Readers wait up to 2 seconds
 * for that same zero, so as not to see the list in the middle of a burst.
 */
#include "Device/DeviceList.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "Device/BuiltInCommands.h"
#include "Device/Identification.h"
#include "Platform/Clock.h"
#include "Platform/Com.h"
#include "Protocol/Connection/Facade.h"
#include "Utilities/Console.h"
#include "Utilities/Exceptions.h"
#include "Utilities/Signal.h"

namespace zelmar::device {

namespace {

constexpr char DeviceAdded[] = "device-added";
constexpr char DeviceRemoved[] = "device-removed";

constexpr std::chrono::seconds SettleTimeout{2};
constexpr std::chrono::seconds ReconnectTimeout{5};

}  // namespace

DeviceList::DeviceList(utilities::event::Publisher<std::string>& listeners, bool cleanMedia,
                       std::uint16_t pushEventPort)
    : listeners_(listeners), cleanMedia_(cleanMedia), pushEventPort_(pushEventPort), probeAgents_(BuiltInCommands()) {}

// The tasks are joined before the queue is drained, because a delayed removal may still post a
// change. Jobs that run after BeginShutdown are only counted down.
DeviceList::~DeviceList() {
  BeginShutdown();
  tasks_.Join();
  WaitForQueue();
  for (const DevicePtr& device : Snapshot()) {
    device->Shutdown();
  }
}

void DeviceList::OnConnectionChanged(const network::physical::ConnectionState& state) {
  PostChange([this, state] {
    if (state.connected) {
      OnDeviceAdded(state.connection);
    } else {
      OnDeviceRemoved(state.connection);
    }
  });
}

void DeviceList::AddScanned(const network::physical::ConnectionList& connections) {
  for (const ConnectionPtr& connection : connections) {
    // Counted when the job runs, not when it is queued as in PostChange. Each connection thus
    // brings the count back to zero by itself, and three new devices make three events, not one.
    queue_.Post([this, connection] {
      {
        const std::lock_guard lock(mutex_);
        ++changesInProgress_;
      }
      Handle([&] { OnDeviceAdded(connection); });
    });
  }
}

// Must not be called on the queue's own thread, which would wait for a job that stands behind the
// current one.
void DeviceList::WaitForQueue() {
  utilities::Signal reached;
  queue_.Post([&reached] { reached.Raise(); });
  reached.Wait();
}

void DeviceList::ExpectChange() {
  const std::lock_guard lock(mutex_);
  changeExpected_ = true;
}

std::vector<DeviceList::DevicePtr> DeviceList::GetDevices() {
  std::unique_lock lock(mutex_);
  WaitUntilSettled(lock);
  // Absent devices move to the back and stay listed, so one that returns finds its old object.
  // With A absent, the order A, B, C becomes B, C, A, and B is then the default device.
  const auto absent = std::ranges::stable_partition(
      devices_, [](const DevicePtr& device) { return device->IsConnected() || device->IsAwaitingReconnect(); });
  return {devices_.begin(), absent.begin()};
}

DeviceList::DevicePtr DeviceList::GetDefaultDevice() {
  std::unique_lock lock(mutex_);
  WaitUntilSettled(lock);
  return devices_.empty() ? nullptr : devices_.front();
}

void DeviceList::BeginShutdown() {
  tasks_.Stop();
  probeAgents_.Shutdown();

  // The devices are copied under the lock but shut down without it, so the list stays usable
  // meanwhile.
  std::unique_lock lock(mutex_);
  std::vector<DevicePtr> devices = devices_;
  if (newcomer_ != nullptr) {
    devices.push_back(newcomer_);
  }
  lock.unlock();
  for (const DevicePtr& device : devices) {
    device->BeginShutdown();
  }
}

void DeviceList::PostChange(utilities::Job change) {
  const std::lock_guard lock(mutex_);
  ++changesInProgress_;
  queue_.Post([this, change = std::move(change)]() mutable { Handle(std::move(change)); });
}

// Runs a change that has been counted. The last of a burst tells the listeners, whichever of them had the news.
void DeviceList::Handle(utilities::Job change) {
  if (!IsShuttingDown()) {
    utilities::RunGuarded(change);
  }
  {
    const std::lock_guard lock(mutex_);
    // A change skipped by shutdown is counted down too, or readers would wait until their timeout.
    if (--changesInProgress_ > 0) {
      return;
    }
    changeExpected_ = false;
    settled_.notify_all();
  }
  // A burst keeps only its last event: an arrival followed by a departure is told as a removal.
  // The lock is released by now, as a listener may ask for the devices.
  if (!pendingEvent_.empty() && !IsShuttingDown()) {
    listeners_.Publish(std::exchange(pendingEvent_, {}));
  }
}

void DeviceList::WaitUntilSettled(std::unique_lock<std::mutex>& lock) {
  if (queue_.IsWorkerThread()) {
    return;  // A listener is asking, and nothing moves until it has its answer.
  }
  platform::WaitFor(settled_, lock, SettleTimeout, [this] { return changesInProgress_ == 0 && !changeExpected_; });
  // Dropped even after a timeout, so an expected change that never comes holds up one reader, not
  // each later one.
  changeExpected_ = false;
}

void DeviceList::OnDeviceAdded(const ConnectionPtr& connection) {
  // Cameras and audio endpoints need COM, and the manager's own thread may be in an apartment that it does not share.
  platform::ComScope().KeepInitialized();

  const std::optional<std::wstring> id = IdentifyDevice(connection, probeAgents_, tasks_);
  if (!id) {
    return;
  }
  for (const DevicePtr& device : Snapshot()) {
    if (device->AnswersTo(*id)) {
      RestartDevice(device, connection);
      return;
    }
  }
  AddNewDevice(*id, connection);
}

void DeviceList::AddNewDevice(const std::wstring& id, const ConnectionPtr& connection) {
  const auto device = std::make_shared<Device>(id, pushEventPort_);
  {
    const std::lock_guard lock(mutex_);
    newcomer_ = device;
  }
  // A shutdown that begins after this test finds the newcomer.
  const bool started = !IsShuttingDown() && Attach(*device, connection);

  const std::lock_guard lock(mutex_);
  newcomer_ = nullptr;
  if (started) {
    devices_.push_back(device);
    pendingEvent_ = DeviceAdded;
  }
}

void DeviceList::RestartDevice(const DevicePtr& device, const ConnectionPtr& connection) {
  // Read before Attach, because Start clears the wait for reconnection.
  const bool wasExpectedBack = device->IsExpectedBack();
  if (!Attach(*device, connection)) {
    Detach(device, connection->GetId());
  } else if (wasExpectedBack) {
    device->OnReconnected();
  } else {
    pendingEvent_ = DeviceAdded;
  }
}

bool DeviceList::Attach(Device& device, const ConnectionPtr& connection) const {
  const bool started = utilities::RunGuarded([&] {
    device.AddConnection(protocol::connection::MakeFacade(connection));
    device.Start(cleanMedia_);
  });
  if (!started) {
    utilities::PrintLine("unable to initialize device");
  }
  return started;
}

void DeviceList::OnDeviceRemoved(const ConnectionPtr& connection) {
  for (const DevicePtr& device : Snapshot()) {
    if (std::ranges::count(device->GetConnectionIds(), connection->GetId()) > 0) {
      Detach(device, connection->GetId());
      return;
    }
  }
}

void DeviceList::Detach(const DevicePtr& device, const std::wstring& connectionId) {
  if (device->RemoveConnection(connectionId)) {
    pendingEvent_ = DeviceRemoved;
  } else if (device->IsAwaitingReconnect()) {
    // The number tells absences apart. If a device leaves (1), returns and leaves again (2), the
    // first timer finds 2 in place of 1 and does nothing, so the second absence gets its full 5
    // seconds.
    tasks_.Run([this, device, absence = ++absences_[device.get()]] {
      if (!tasks_.Stopped().WaitFor(ReconnectTimeout)) {
        PostChange([this, device, absence] { FinishDelayedRemoval(*device, absence); });
      }
    });
  }
}

// The device may have come back meanwhile, and even have left again.
void DeviceList::FinishDelayedRemoval(Device& device, std::uint64_t absence) {
  if (device.IsAwaitingReconnect() && absences_[&device] == absence) {
    device.StopAwaitingReconnect();
    pendingEvent_ = DeviceRemoved;
  }
}

std::vector<DeviceList::DevicePtr> DeviceList::Snapshot() const {
  const std::lock_guard lock(mutex_);
  return devices_;
}

}  // namespace zelmar::device
