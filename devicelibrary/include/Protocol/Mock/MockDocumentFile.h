#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Network/Transport/FileChannel.h"
#include "Utilities/Bytes.h"

namespace zelmar::protocol::channel {

// The document of a simulated device that lives in a file, with its default document. Nothing is cached between
// requests, since people edit the file while the device is in use.
//
// From a successful Open to its Close the calling thread holds the file's lock, which also guards this object: use the
// other members only in between. Brackets may nest.
class MockDocumentFile {
 public:
  explicit MockDocumentFile(std::shared_ptr<network::transport::FileChannel> channel);
  ~MockDocumentFile();

  // Reads the file anew. False when it is missing or not JSON; no Close is then due.
  bool Open();

  // False when a save was due and failed. The file is then as it was.
  bool Close(bool save);

  nlohmann::json& Document();

  // The factory values, made from the document on first need and then kept, so that generated identities stay the
  // same. Null when there are none for the document's type and build type. Throws as MakeDefaultDocument does.
  const nlohmann::json* EnsureDefaultDocument();

  // MockDocumentEvaluateDynamicProperty on the document. When that moves a sequence on, the next Close saves whether
  // or not it is asked to.
  utilities::Bytes EvaluateDynamicProperty(const std::string& name);

 private:
  bool Save();

  const std::shared_ptr<network::transport::FileChannel> channel_;
  std::vector<network::transport::FileChannel::Lock> brackets_;
  std::string fileText_;  // As last read or saved.
  const std::unique_ptr<nlohmann::json> document_;
  std::unique_ptr<const nlohmann::json> defaultDocument_;
  bool sequenceMoved_ = false;
};

}  // namespace zelmar::protocol::channel
