#include <windows.h>

#include <winioctl.h>

extern "C" {
#include <hidclass.h>
#include <hidsdi.h>
}

#include <bit>
#include <utility>
#include <vector>

#include "Platform/Windows/Usb/DeviceFile.h"
#include "Platform/Windows/Usb/WindowsUsb.h"

namespace zelmar::platform {
namespace {

struct Capabilities {
  HidIdentity identity;
  HidReportLengths lengths;
};

Result<Capabilities> ReadCapabilities(HANDLE file) {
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
  return Capabilities{.identity = {.vendorId = attributes.VendorID,
                                   .productId = attributes.ProductID,
                                   .usagePage = capabilities.UsagePage,
                                   .usage = capabilities.Usage},
                      .lengths = {.input = capabilities.InputReportByteLength,
                                  .output = capabilities.OutputReportByteLength,
                                  .feature = capabilities.FeatureReportByteLength}};
}

// The handle is open for overlapped I/O, so every request, feature reports included, has an OVERLAPPED of its own.
class WindowsHidCollection final : public HidCollection {
 public:
  WindowsHidCollection(OwnedHandle file, const Capabilities& capabilities)
      : file_(std::move(file)), capabilities_(capabilities) {}

  std::int64_t HandleValue() const override { return std::bit_cast<std::int64_t>(file_.get()); }
  HidIdentity Identity() const override { return capabilities_.identity; }
  HidReportLengths ReportLengths() const override { return capabilities_.lengths; }

  // The report id goes in byte 0 of the output buffer, which the driver leaves as it is.
  Result<> GetFeature(std::span<std::uint8_t> report, Duration timeout) override {
    const auto start = [&](OVERLAPPED* overlapped) {
      return DeviceIoControl(file_.get(), IOCTL_HID_GET_FEATURE, nullptr, 0, report.data(),
                             static_cast<DWORD>(report.size()), nullptr, overlapped);
    };
    return Ended(RunOverlapped(file_.get(), "DeviceIoControl(IOCTL_HID_GET_FEATURE)", start, timeout));
  }

  Result<> SetFeature(std::span<const std::uint8_t> report, Duration timeout) override {
    std::vector<std::uint8_t> writable(report.begin(), report.end());
    const auto start = [&](OVERLAPPED* overlapped) {
      return DeviceIoControl(file_.get(), IOCTL_HID_SET_FEATURE, writable.data(), static_cast<DWORD>(writable.size()),
                             nullptr, 0, nullptr, overlapped);
    };
    return Ended(RunOverlapped(file_.get(), "DeviceIoControl(IOCTL_HID_SET_FEATURE)", start, timeout));
  }

  Result<> ReadInput(std::span<std::uint8_t> report, Duration timeout) override {
    return Transfer("ReadFile", ReadFile, report, timeout);
  }

  Result<> WriteOutput(std::span<const std::uint8_t> report, Duration timeout) override {
    return Transfer("WriteFile", WriteFile, report, timeout);
  }

 private:
  static Result<> Ended(const Result<std::size_t>& count) { return count.Ok() ? Result<>() : count.Error(); }

  Result<> Transfer(std::string_view call, auto function, auto report, Duration timeout) {
    const auto start = [&](OVERLAPPED* overlapped) {
      return function(file_.get(), report.data(), static_cast<DWORD>(report.size()), nullptr, overlapped);
    };
    return Ended(RunOverlapped(file_.get(), call, start, timeout));
  }

  const OwnedHandle file_;
  const Capabilities capabilities_;
};

}  // namespace

Result<std::unique_ptr<HidCollection>> WindowsUsb::OpenHid(const std::wstring& path) {
  Result<OwnedHandle> file =
      OpenDeviceFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_OVERLAPPED);
  if (!file.Ok()) {
    return file.Error();
  }
  const Result<Capabilities> capabilities = ReadCapabilities(file->get());
  if (!capabilities.Ok()) {
    return capabilities.Error();
  }
  return {std::make_unique<WindowsHidCollection>(std::move(*file), *capabilities)};
}

}  // namespace zelmar::platform
