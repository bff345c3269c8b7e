#include "Device/File/FileStore.h"
#include "Device/File/TransferAgent.h"

namespace zelmar::device::file {
namespace {

using command::ResponsePtr;

class ClassicStore final : public FileStore {
 public:
  explicit ClassicStore(TransferAgent& agent) : agent_(agent) {}

  ResponsePtr Read(FileId file) override { return agent_.ReadFile(file); }

  // A real device takes its mixer-engine configuration as a property.
  ResponsePtr Write(FileId file, const std::string& data) override {
    return file == MixerEngineFile ? nullptr : agent_.WriteFile(file, utilities::AsBytes(data));
  }

  ResponsePtr Delete(FileId file) override { return agent_.DeleteFile(file); }

 private:
  TransferAgent& agent_;
};

}  // namespace

std::unique_ptr<FileStore> MakeClassicStore(TransferAgent& agent) { return std::make_unique<ClassicStore>(agent); }

}  // namespace zelmar::device::file
