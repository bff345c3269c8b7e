// A 32 MiB block transfer to a peer that answers at once: its time against one bare task-queue round trip for each of
// its requests, and the memory that it needs besides the file.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Device/BuiltInCommands.h"
#include "Device/File/TransferAgent.h"
#include "Platform/Service.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "support/Benchmark.h"
#include "support/Channels/FakeTransport.h"
#include "support/Pattern.h"

namespace {

using namespace zelmar;

constexpr std::size_t FileSize = 32 << 20;

std::atomic<std::size_t> heapInUse = 0;
std::atomic<std::size_t> heapPeak = 0;

class InstantPeer final : public protocol::channel::Facade {
 public:
  InstantPeer() : Facade(std::make_shared<test::FakeTransport>(network::transport::ChannelType::UdpSocket, 1472)) {
    SetName(protocol::channel::names::UniConnect);
  }

  bool Write(const protocol::PacketPtr& packet) override {
    sequence_ = packet->frame.at(2);
    ++requests;
    return true;
  }

  protocol::PacketPtr Read() override {
    return std::make_shared<protocol::uni_connect::Packet>(utilities::Bytes{0xCC, 0, 0, sequence_, 2, 3, 0xF0, 0, 0});
  }

  std::size_t requests = 0;

 private:
  std::uint8_t sequence_ = 0;
};

void RoundTrips(utilities::TaskQueue& queue, std::size_t count) {
  for (std::size_t trip = 0; trip < count; ++trip) {
    utilities::Signal done;
    queue.Post([&done] { done.Raise(); });
    done.Wait();
  }
}

}  // namespace

// Each allocation begins with its size.
void* operator new(std::size_t size) {
  auto* block = static_cast<std::max_align_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  new (block) std::size_t(size);
  heapPeak = std::max(heapPeak.load(), heapInUse += size);
  return block + 1;
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
  if (memory != nullptr) {
    void* block = static_cast<std::max_align_t*>(memory) - 1;
    heapInUse -= *static_cast<std::size_t*>(block);
    std::free(block);
  }
}

void operator delete(void* memory, std::size_t /*size*/) noexcept { operator delete(memory); }

int main() {
  platform::InstallSystemServices();
  using device::firmware::Firmware;
  device::file::TransferAgent agent(
      device::BuiltInCommands(),
      std::make_shared<Firmware>(Firmware{.productType = device::ProductType::VexaHub, .version = {2, 0, 0}}));
  const auto peer = std::make_shared<InstantPeer>();
  agent.AddChannel("udp-ucp", peer);
  const auto contents = utilities::Share(test::Pattern(FileSize));

  const std::size_t heapBefore = heapPeak = heapInUse.load();
  bool written = true;
  const auto time = benchmark::Measure([&] {
    peer->requests = 0;
    written = agent.WriteFileUcp({.id = device::file::ucp_file::ZfwupFwpk}, contents)->Ok() && written;
  });
  const std::size_t extra = heapPeak - heapBefore;

  utilities::TaskQueue queue;
  const auto floor = benchmark::Measure([&] { RoundTrips(queue, peer->requests); });
  benchmark::Report("32 MiB block transfer", time, "as many task-queue round trips", floor);
  std::printf("32 MiB block transfer: %zu bytes of heap besides the file\n", extra);
  return written && extra <= FileSize ? EXIT_SUCCESS : EXIT_FAILURE;
}
