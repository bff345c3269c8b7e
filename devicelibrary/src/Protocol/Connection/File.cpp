#include "Protocol/Connection/File.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/File.h"
#include "Protocol/Mock/MockProduct.h"
#include "Utilities/Json.h"

namespace zelmar::protocol::connection {
namespace {

using device::firmware::BuildType;
using network::transport::FileChannel;
using nlohmann::json;

// A file that is missing or not JSON gives a value with no members.
json ReadDocument(const std::shared_ptr<FileChannel>& file) {
  const std::string text = file == nullptr ? "" : file->ReadAll().value_or("");
  return utilities::TryParseJson(text);
}

}  // namespace

File::File(std::shared_ptr<network::physical::FileConnection> connection) : Facade(std::move(connection)) {
  AssignChannels();
}

void File::AssignChannels() {
  namespace names = channel::names;
  if (const auto file = FirstTransport<FileChannel>()) {
    for (const char* key : {names::FirmwareLoad, names::FirmwareVersion, names::FirmwareFile, names::Config}) {
      StoreChannel(key, std::make_shared<channel::File>(file));
    }
  }
}

device::ProductType File::GetProductType() const {
  return channel::ProductOfDocument(ReadDocument(FirstTransport<FileChannel>()));
}

BuildType File::GetFirmwareBuildType() const {
  return device::firmware::BuildTypeNamed(
      channel::MockDocumentGetString({"buildType"}, ReadDocument(FirstTransport<FileChannel>())));
}

bool File::IsDefaultDevice() const {
  const json document = ReadDocument(FirstTransport<FileChannel>());
  const json* status = channel::MockDocumentFind({"state", "defaultDeviceStatus"}, document);
  return status == nullptr || *status == "default";
}

}  // namespace zelmar::protocol::connection
