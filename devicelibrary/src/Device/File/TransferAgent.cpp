#include "Device/File/TransferAgent.h"

#include <utility>

#include "Device/File/UcpLargeFileTransfer.h"

namespace zelmar::device::file {
namespace {

using command::CommandArgs;
using command::MakeResponse;
using command::ResponsePtr;
namespace names = protocol::channel::names;

}  // namespace

bool HasUniconnectChannel(const protocol::Invoker& agent) { return agent.FindChannel(names::UniConnect) != nullptr; }

TransferAgent::TransferAgent(const command::CommandRegistry& registry, FirmwarePtr firmware)
    : Invoker(registry, std::move(firmware),
              {"uvc", "hid-ucp", "hid", "udp-ucp", "udp", "mock-ucp", "mock", "spi-ucp", "spi", "bulk-ucp", "bulk"}) {}

void TransferAgent::Restart(FirmwarePtr firmware) {
  SetFirmware(std::move(firmware));
  restarted_ = true;
}

ResponsePtr TransferAgent::RunSequence(const FileTarget& target, const TransferWatcher& watcher,
                                       const std::function<void(FileOperations&)>& steps) {
  return RunOnWorker([&] {
    ChannelPtr channel = FindChannel(names::FileTransfer);
    if (channel == nullptr) {
      return MakeResponse("ErrorUnsupportedCommand", "File-transfer channel not found.");
    }
    FileOperations file(Registry(), MakeArgs(std::move(channel)), target, watcher);
    steps(file);
    return std::make_shared<command::Response>(file.Result());
  });
}

ResponsePtr TransferAgent::ReadFile(FileId fileId) {
  ResponsePtr failure;
  const ResponsePtr result = RunSequence({.fileId = fileId}, {}, [&](FileOperations& file) {
    if (!file.OpenFileForRead() || !file.ReadPayload()) {
      failure = std::make_shared<command::Response>(file.Result());  // The close replaces the result.
    }
    file.CloseFile();
  });
  return failure != nullptr ? failure : result;
}

ResponsePtr TransferAgent::WriteFile(FileId fileId, utilities::ByteView contents, const TransferWatcher& watcher) {
  return RunSequence({.fileId = fileId, .totalSize = contents.size()}, watcher, [&](FileOperations& file) {
    if (file.OpenFileForWrite() && file.WritePayloadWithProgress(contents)) {
      file.CloseFile();
    }
  });
}

ResponsePtr TransferAgent::DeleteFile(FileId fileId) {
  return RunSequence({.fileId = fileId}, {}, &FileOperations::DeleteFile);
}

ResponsePtr TransferAgent::WriteFileUcp(const UcpFile& file, std::shared_ptr<const utilities::Bytes> contents,
                                        const UcpTransferOptions& options) {
  return RunOnUniconnect([&](CommandArgs args) {
    return UcpLargeFileTransfer(Registry(), std::move(args), counters_, file, options).Write(std::move(contents));
  });
}

ResponsePtr TransferAgent::ReadFileUcp(const UcpFile& file, const UcpTransferOptions& options) {
  return RunOnUniconnect([&](CommandArgs args) {
    return UcpLargeFileTransfer(Registry(), std::move(args), counters_, file, options).Read();
  });
}

ResponsePtr TransferAgent::RunOnUniconnect(const std::function<ResponsePtr(CommandArgs)>& transfer) {
  return RunOnWorker([&] {
    ChannelPtr channel = FindChannel(names::UniConnect);
    if (channel == nullptr) {
      return command::MakeNoChannelResponse();
    }
    if (restarted_.exchange(false)) {
      counters_ = {};
    }
    return transfer(MakeArgs(std::move(channel)));
  });
}

}  // namespace zelmar::device::file
