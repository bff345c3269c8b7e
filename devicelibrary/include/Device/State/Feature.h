#pragma once

namespace zelmar::device {

// A part of a device with work of its own, such as file access. The device tells it of every turn in its life, one
// call at a time and in the order of its features. Only OnShutdown may overlap another call.
class Feature {
 public:
  virtual ~Feature() = default;

  // At every start, once the firmware record and the configuration agent are new and the device has had its time to
  // settle. `cleanMedia` allows stale media device entries to be removed from the system.
  virtual void OnStart(bool /*cleanMedia*/) {}

  // The start is complete: the hardware is known and the pollers run.
  virtual void OnStarted() {}

  // A connection has come, or one has gone and another remains: the time to take up their channels.
  virtual void OnConnectionsChanged() {}

  // The last connection has gone, and listeners have yet to hear of it. `updateInterrupted` is true when that was not
  // expected of the firmware update that is running.
  virtual void OnDisconnected(bool /*updateInterrupted*/) {}

  // The device has been started again after a reset or a short absence, and listeners are about to hear of it.
  virtual void OnReconnected() {}

  // Cancel what is under way and refuse new work, without waiting. Called once.
  virtual void OnShutdown() {}

  // Follows OnShutdown: wait until no thread is at work in the feature, and let go of the device's channels. Its
  // operations may still be called afterwards, and must refuse.
  virtual void Join() {}
};

// Restarts the hardware on behalf of a property write.
class Resetter {
 public:
  // Blocks until the device is back, the reset has failed, or the device is shut down.
  virtual void ResetDevice() = 0;

 protected:
  ~Resetter() = default;
};

}  // namespace zelmar::device
