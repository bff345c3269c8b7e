#include "Device/Firmware/ZfwupStatusText.h"

#include <algorithm>
#include <span>

#include "Utilities/Format.h"

namespace zelmar::device::firmware {
namespace {

struct CodeText {
  std::uint8_t code;
  const char* text;
};

constexpr CodeText ChipNameTable[] = {{1, "Chip0"}, {2, "Chip1"}, {3, "Bars"}};

constexpr CodeText ZfwupStepNameTable[] = {
    {0, "Idle"},      {1, "CheckAndCopy"}, {2, "InitFWUpdateInfo"}, {3, "LoadHeaderInfo"}, {4, "Copy"},
    {5, "Transfer"},  {6, "Validate"},     {7, "LinuxFwup"},        {8, "Decrypt"},        {9, "NextFile"},
    {10, "Finalize"}, {11, "Done"},        {12, "UbootUpdate"},
};

constexpr CodeText ZfwupStatusTextTable[] = {
    {0, "Parsing engine is busy processing the current state."},
    {1, "The current state has just been entered."},
    {2, "The current state has completed successfully."},
    {16, "An error occurred trying to start the current state."},
    {17, "An error occurred while writing to the EMMC."},
    {18, "An error occurred while reading from the EMMC."},
    {19, "The magic number in the FW package header does not match the expected value."},
    {20, "The type of the incoming package cannot be parsed in this version of FW."},
    {21, "An error occurred while processing the current state."},
    {22, "The expected hash of a file did not match the calculated hash of the file."},
    {23, "Decrypting the target file failed."},
    {24, "An error occurred while accessing QSPI."},
    {25, "An unsupported operation or state was attempted by the parsing engine."},
    {26, "Updating u-boot on the target component has failed. THIS COULD BE DANGEROUS!!"},
    {27, "Encryption level of the FW package does not match the board."},
};

std::optional<std::string> Find(std::span<const CodeText> table, std::uint8_t code) {
  const auto row = std::ranges::find(table, code, &CodeText::code);
  return row != table.end() ? std::optional<std::string>(row->text) : std::nullopt;
}

}  // namespace

std::string StepName(std::uint8_t step) { return Find(ZfwupStepNameTable, step).value_or(""); }

std::string DescribeStep(const configuration::ZfwupStatus& status) {
  std::string text = StepName(status.state);
  if (status.stProg != 0) {
    text += utilities::Format("(%u%%)", ToPercent(status.stProg));
  }
  if (const std::optional<std::string> chip = Find(ChipNameTable, status.comp)) {
    const std::string file =
        status.totalFiles != 0 ? utilities::Format(" - file %u/%u", status.currFile, status.totalFiles) : "";
    text += " [" + *chip + file + "]";
  }
  return text;
}

std::optional<std::string> StatusText(std::uint8_t gstat) { return Find(ZfwupStatusTextTable, gstat); }

}  // namespace zelmar::device::firmware
