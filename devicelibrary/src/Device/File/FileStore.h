#pragma once

#include <memory>
#include <string>

#include "Device/Command/Response.h"
#include "Device/File/FileCatalogue.h"
#include "Device/Firmware/Firmware.h"

namespace zelmar::protocol::channel {
class Mock;
class Uvc;
}  // namespace zelmar::protocol::channel

namespace zelmar::device::file {

class TransferAgent;

// Where one kind of device keeps its files. An operation answers null when the store has no place for the file.
class FileStore {
 public:
  virtual ~FileStore() = default;

  virtual command::ResponsePtr Read(FileId file) = 0;
  virtual command::ResponsePtr Write(FileId file, const std::string& data) = 0;
  virtual command::ResponsePtr Delete(FileId file) = 0;
};

// The device's own store, reached by classic transfers.
std::unique_ptr<FileStore> MakeClassicStore(TransferAgent& agent);

// Keys of a simulated device's document: its registration data and its mixer-engine configuration.
std::unique_ptr<FileStore> MakeSimulatedStore(std::shared_ptr<protocol::channel::Mock> device, ProductType product);

// A camera's credentials block, which holds its registration data.
std::unique_ptr<FileStore> MakeCameraStore(std::shared_ptr<protocol::channel::Uvc> camera, firmware::Version version);

}  // namespace zelmar::device::file
