#pragma once

#include <memory>

#include "Network/Physical/FileConnection.h"
#include "Protocol/Connection/Facade.h"

namespace zelmar::protocol::connection {

// The connection to a simulated device in a JSON file. Each question reads the file anew, and none throws.
class File : public Facade {
 public:
  explicit File(std::shared_ptr<network::physical::FileConnection> connection);

  device::ProductType GetProductType() const override;
  device::firmware::BuildType GetFirmwareBuildType() const override;

  // Whether it plays the system's default audio device. True unless the file says otherwise.
  bool IsDefaultDevice() const;

 private:
  void AssignChannels();
};

}  // namespace zelmar::protocol::connection
