#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "Device/File/FileStore.h"
#include "Device/File/Registration.h"
#include "Protocol/Mock/MockAutoClose.h"

namespace zelmar::device::file {
namespace {

using command::MakeResponse;
using command::ResponsePtr;
using protocol::channel::ExchangeLock;
using protocol::channel::Mock;
using protocol::channel::MockAutoClose;

// Keys of the document's "state".
constexpr char DeviceId[] = "deviceId";
constexpr char AccessKey[] = "accessKey";
constexpr char IotBlock[] = "iotBlock";
constexpr char MixerEngine[] = "mixer-engine";

constexpr char EmptyBlock[] = "{}";

using Changes = std::vector<std::pair<const char*, std::string>>;

class SimulatedStore final : public FileStore {
 public:
  SimulatedStore(std::shared_ptr<Mock> device, ProductType product)
      : device_(std::move(device)), keepsWholeText_(product == ProductType::Qorb9) {}

  ResponsePtr Read(FileId file) override {
    if (file != RegistrationFile && file != MixerEngineFile) {
      return nullptr;
    }
    return WithDocument("ErrorRead", [&](MockAutoClose& document) {
      ResponsePtr response = MakeResponse("Success");
      response->SetText(file == RegistrationFile ? ReadRegistration(document) : Get(MixerEngine));
      return response;
    });
  }

  ResponsePtr Write(FileId file, const std::string& data) override {
    switch (file) {
      case MixerEngineFile:
        return Save({{MixerEngine, data}}, "ErrorWrite");
      case RegistrationFile:
        return keepsWholeText_ ? Save({{IotBlock, data}}, "ErrorWrite") : WriteKeyPair(data);
      default:
        return nullptr;
    }
  }

  ResponsePtr Delete(FileId file) override {
    return file == RegistrationFile ? Save(NoRegistration(), "ErrorDeleteFile") : nullptr;
  }

 private:
  std::string ReadRegistration(MockAutoClose& document) {
    const std::string deviceId = Get(DeviceId);
    const std::string accessKey = Get(AccessKey);
    if (!deviceId.empty() && !accessKey.empty()) {
      return KeyPairJson(deviceId, accessKey);
    }
    for (const std::string& text : {device_->GetString({"credentials"}), Get(IotBlock)}) {
      if (!text.empty()) {
        return text;
      }
    }
    document.SetSave(Apply(NoRegistration()));
    return keepsWholeText_ ? EmptyBlock : KeyPairJson("", "");
  }

  ResponsePtr WriteKeyPair(const std::string& data) {
    const std::optional<Registration> registration = ParseRegistration(data);
    if (!registration) {
      return MakeBadRegistrationResponse();
    }
    Changes changes;
    if (registration->deviceId) {
      changes.emplace_back(DeviceId, *registration->deviceId);
    }
    if (registration->accessKey) {
      changes.emplace_back(AccessKey, *registration->accessKey);
    }
    return Save(changes, "ErrorWrite");
  }

  Changes NoRegistration() const {
    return keepsWholeText_ ? Changes{{IotBlock, EmptyBlock}} : Changes{{AccessKey, ""}, {DeviceId, ""}};
  }

  ResponsePtr Save(const Changes& changes, const char* failure) {
    return WithDocument(failure, [&](MockAutoClose& document) {
      const bool applied = Apply(changes);
      document.SetSave(applied);
      return document.Close() && applied ? MakeResponse("Success")
                                         : MakeResponse(failure, "Unable to save the simulated device's document.");
    });
  }

  template <typename Work>
  ResponsePtr WithDocument(const char* failure, const Work& work) {
    try {
      const ExchangeLock lock(*device_);
      MockAutoClose document(*device_, false);
      return document.IsOpen() ? work(document)
                               : MakeResponse(failure, "Unable to open the simulated device's document.");
    } catch (const std::exception& error) {
      return MakeResponse(failure, error.what());
    }
  }

  std::string Get(const char* key) { return device_->GetString({"state", key}); }

  bool Apply(const Changes& changes) {
    return std::ranges::all_of(changes, [this](const auto& change) {
      return device_->SetString({"state", change.first}, change.second);
    });
  }

  const std::shared_ptr<Mock> device_;
  const bool keepsWholeText_;  // Of the registration, rather than its two members.
};

}  // namespace

std::unique_ptr<FileStore> MakeSimulatedStore(std::shared_ptr<Mock> device, ProductType product) {
  return std::make_unique<SimulatedStore>(std::move(device), product);
}

}  // namespace zelmar::device::file
