#include <windows.h>

extern "C" {
#include <hidsdi.h>
}

#include <bit>
#include <utility>

#include "Platform/Windows/Usb/DeviceFile.h"
#include "Platform/Windows/Usb/WindowsUsb.h"

namespace zelmar::platform {
namespace {

Result<HidIdentity> ReadIdentity(HANDLE file) {
  PHIDP_PREPARSED_DATA data = nullptr;
  if (!HidD_GetPreparsedData(file, &data)) {
    return LastFailure("HidD_GetPreparsedData");
  }
  const Owned<PHIDP_PREPARSED_DATA, HidD_FreePreparsedData> preparsed(data);

  HIDD_ATTRIBUTES attributes{.Size = sizeof(HIDD_ATTRIBUTES)};
  if (!HidD_GetAttributes(file, &attributes)) {
    return LastFailure("HidD_GetAttributes");
  }
  HIDP_CAPS capabilities{};
  if (HidP_GetCaps(preparsed.get(), &capabilities) != HIDP_STATUS_SUCCESS) {
    return LastFailure("HidP_GetCaps");
  }
  return HidIdentity{.vendorId = attributes.VendorID,
                     .productId = attributes.ProductID,
                     .usagePage = capabilities.UsagePage,
                     .usage = capabilities.Usage};
}

class WindowsHidCollection final : public HidCollection {
 public:
  WindowsHidCollection(OwnedHandle file, HidIdentity identity) : file_(std::move(file)), identity_(identity) {}

  std::int64_t HandleValue() const override { return std::bit_cast<std::int64_t>(file_.get()); }
  HidIdentity Identity() const override { return identity_; }

  Result<> GetFeature(std::span<std::uint8_t> report) override {
    return Outcome(HidD_GetFeature(file_.get(), report.data(), static_cast<ULONG>(report.size())), "HidD_GetFeature");
  }

  Result<> SetFeature(std::span<const std::uint8_t> report) override {
    std::vector<std::uint8_t> writable(report.begin(), report.end());
    return Outcome(HidD_SetFeature(file_.get(), writable.data(), static_cast<ULONG>(writable.size())),
                   "HidD_SetFeature");
  }

  Result<> ReadInput(std::span<std::uint8_t> report, Duration timeout) override {
    return Transfer("ReadFile", ReadFile, report, timeout);
  }

  Result<> WriteOutput(std::span<const std::uint8_t> report, Duration timeout) override {
    return Transfer("WriteFile", WriteFile, report, timeout);
  }

 private:
  Result<> Transfer(std::string_view call, auto function, auto report, Duration timeout) {
    const auto start = [&](OVERLAPPED* overlapped) {
      return function(file_.get(), report.data(), static_cast<DWORD>(report.size()), nullptr, overlapped);
    };
    const Result<std::size_t> count = RunOverlapped(file_.get(), call, start, timeout);
    return count.Ok() ? Result<>() : count.Error();
  }

  const OwnedHandle file_;
  const HidIdentity identity_;
};

}  // namespace

Result<std::unique_ptr<HidCollection>> WindowsUsb::OpenHid(const std::wstring& path) {
  Result<OwnedHandle> file =
      OpenDeviceFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_OVERLAPPED);
  if (!file.Ok()) {
    return file.Error();
  }
  const Result<HidIdentity> identity = ReadIdentity(file->get());
  if (!identity.Ok()) {
    return identity.Error();
  }
  return {std::make_unique<WindowsHidCollection>(std::move(*file), *identity)};
}

}  // namespace zelmar::platform
