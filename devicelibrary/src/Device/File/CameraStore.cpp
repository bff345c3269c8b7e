#include <exception>
#include <utility>

#include "Device/File/FileStore.h"
#include "Device/File/Registration.h"
#include "Protocol/Channel/Uvc.h"
#include "Utilities/Format.h"

namespace zelmar::device::file {
namespace {

using command::MakeResponse;
using command::ResponsePtr;
using protocol::channel::Uvc;

constexpr firmware::Version FirstWithRegistration{9, 1, 12};
constexpr std::size_t IdLength = 36;
constexpr std::size_t KeyLength = 44;

ResponsePtr MakeKeyPairResponse(const std::string& deviceId, const std::string& accessKey) {
  ResponsePtr response = MakeResponse("Success");
  response->SetText(KeyPairJson(deviceId, accessKey));
  return response;
}

class CameraStore final : public FileStore {
 public:
  CameraStore(std::shared_ptr<Uvc> camera, firmware::Version version) : camera_(std::move(camera)), version_(version) {}

  ResponsePtr Read(FileId file) override { return file == RegistrationFile ? ReadRegistration() : nullptr; }

  ResponsePtr Write(FileId file, const std::string& data) override {
    return file == RegistrationFile ? WriteRegistration(data) : nullptr;
  }

  // A camera's credentials can be replaced but not removed.
  ResponsePtr Delete(FileId file) override { return file == RegistrationFile ? MakeResponse("Success") : nullptr; }

 private:
  ResponsePtr ReadRegistration() const {
    if (firmware::WithoutDevelopmentOffset(version_) < FirstWithRegistration) {
      return MakeResponse("ErrorUnsupportedCommand",
                          "Camera firmware support for IotRegistration begins at version 9.1.12");
    }
    try {
      if (const auto credentials = camera_->ReadCredentials()) {
        return MakeKeyPairResponse(credentials->id, credentials->key);
      }
    } catch (const std::exception&) {
      // What the camera holds is not text.
    }
    return MakeResponse("ErrorRead", "Unable to read the iot registration data.");
  }

  ResponsePtr WriteRegistration(const std::string& data) const {
    const std::optional<Registration> registration = ParseRegistration(data);
    if (!registration) {
      return MakeBadRegistrationResponse();
    }
    if (!registration->deviceId || !registration->accessKey) {
      return MakeResponse("ErrorUnknownArgument",
                          "Unable to find iot registration data in payload. Add 'accessKey' and 'deviceId'.");
    }
    const std::string& id = *registration->deviceId;
    const std::string& key = *registration->accessKey;
    if (id.size() + key.size() > IdLength + KeyLength) {
      return MakeResponse("ErrorWrite", utilities::Format("The iot registration data is longer than expected.\n"
                                                          "Id length expected to be %zu and was %zu, "
                                                          "Key length expected to be %zu and was %zu.\n",
                                                          IdLength, id.size(), KeyLength, key.size()));
    }
    return camera_->WriteCredentials(id, key)
               ? MakeKeyPairResponse(id, key)
               : MakeResponse("ErrorWrite", "Unable to write the iot registration data.");
  }

  const std::shared_ptr<Uvc> camera_;
  const firmware::Version version_;
};

}  // namespace

std::unique_ptr<FileStore> MakeCameraStore(std::shared_ptr<Uvc> camera, firmware::Version version) {
  return std::make_unique<CameraStore>(std::move(camera), version);
}

}  // namespace zelmar::device::file
