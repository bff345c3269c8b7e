#include "Protocol/Mock/MockDeviceFileGenerator.h"

#include <iomanip>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Network/Physical/UsbProductId.h"
#include "Network/Transport/FileChannel.h"
#include "Protocol/Mock/VexaCounts.h"
#include "Utilities/Console.h"
#include "Utilities/Format.h"
#include "Utilities/PathText.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

namespace fs = std::filesystem;
using device::ProductType;
using device::firmware::BuildType;
using device::firmware::Version;
using nlohmann::json;
using utilities::Contains;
using utilities::PathToUtf8;
using utilities::PrintLine;

std::string Quoted(const fs::path& path) {
  std::ostringstream text;
  text << std::quoted(PathToUtf8(path));
  return text.str();
}

VexaCounts CountsInFileName(const std::string& fileName) {
  if (const std::optional<VexaCounts> lone = VexaCounts::OfLoneComponent(fileName)) {
    return *lone;
  }
  std::vector<std::string> pieces = utilities::Split(fileName, '-');
  pieces.pop_back();  // A count needs a "-" after it.
  for (const std::string& piece : pieces) {
    PrintLine(piece);
  }
  VexaCounts counts;
  try {
    counts.ReadHubName(pieces);
  } catch (const std::logic_error& error) {
    PrintLine(std::string("parsing component count failed\n") + error.what());
  }
  return counts;
}

json DescribeVexa(const char* type, const VexaCounts& counts, const fs::path& path) {
  PrintLine(Quoted(path.filename()) + utilities::Format(": %d AudioBars, %d MicPods.", counts.bars, counts.pods));
  json document = {{"type", type}};
  counts.StoreIn(document);
  return document;
}

json DescribeOwnProduct(ProductType productType, const fs::path& path) {
  const std::string stem = PathToUtf8(path.stem());
  switch (productType) {
    case ProductType::Qorb5:
      return {{"type", "qorb5"}};
    case ProductType::Qorb7:
      return {{"type", Contains(stem, "dual") ? "dual-qorb" : "qorb7"}};
    case ProductType::Qorb9:
      return {{"type", Contains(stem, "qorb7s") ? "qorb7s" : "qorb9"}};
    case ProductType::VexaHub:
      return DescribeVexa("VEXA_SystemHub", CountsInFileName(PathToUtf8(path.filename())), path);
    case ProductType::VexaBar:
      return DescribeVexa("VEXA_AudioBar", {.bars = 1}, path);
    case ProductType::VexaPod:
      return DescribeVexa("VEXA_MicPod", {.pods = 1}, path);
    default:
      return {{"type", "visk8"}};
  }
}

json DescribeGenericCamera(const fs::path& path, std::uint32_t productId) {
  const json state = {{"firmwareVersion", "0.0.0"},
                      {"vid", std::to_string(network::physical::MakerVendorId)},
                      {"pid", std::to_string(productId)}};
  return {{"type", "generic-uvc"},
          {"buildType", "release"},
          {"friendlyName", utilities::Split(PathToUtf8(path.stem()), '-').front()},
          {"state", state}};
}

std::optional<json> Describe(ProductType productType, const Version& version, BuildType buildType, const fs::path& path,
                             std::uint32_t productId) {
  if (productType >= ProductType::Unknown) {
    PrintLine("failed to create mock device: unrecognized product type");
    return std::nullopt;
  }
  if (productType == ProductType::GenericUvc) {
    return std::make_optional(DescribeGenericCamera(path, productId));
  }
  if (buildType >= BuildType::Unknown) {
    PrintLine("failed to create mock device: unrecognized firmware build type");
    return std::nullopt;
  }
  json document = DescribeOwnProduct(productType, path);
  document["buildType"] = NameOf(buildType);
  document["state"]["firmwareVersion"] = ToString(version);
  return std::make_optional(std::move(document));
}

// Creates the file's directory, though not that directory's parent. False if the file exists.
bool MakeRoomFor(const fs::path& path) {
  try {
    if (path.has_parent_path() && !fs::exists(path.parent_path())) {
      fs::create_directory(path.parent_path());
    }
    return !fs::exists(path);
  } catch (const fs::filesystem_error& error) {
    PrintLine(std::string("failed to add mock device\n") + error.what());
    return false;
  }
}

bool Write(const json& document, network::transport::FileChannel& file) {
  try {
    return file.WriteAll(document.dump(/*indent=*/2));
  } catch (const json::exception&) {
    return false;  // The camera's name is not UTF-8.
  }
}

}  // namespace

void MockDeviceFileGenerator::GenerateMockDeviceFile(ProductType productType, const Version& version,
                                                     BuildType buildType, const fs::path& path,
                                                     std::uint32_t productId) {
  if (productId == 0) {
    productId = ++lastProductId_;
  }
  if (path.extension() != ".json") {
    return;
  }
  network::transport::FileChannel file(path);
  const network::transport::FileChannel::Lock lock = file.LockFile();
  if (!MakeRoomFor(path)) {
    return;
  }
  const std::optional<json> document = Describe(productType, version, buildType, path, productId);
  if (document && !Write(*document, file)) {
    PrintLine("failed to create mock device file " + Quoted(path));
  }
}

}  // namespace zelmar::protocol::channel
