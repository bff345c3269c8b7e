// Two blocks in which a bar keeps data for the single-board computer inside it.

#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::Format;

// The size in bytes of one block. A write takes one integer for each byte, so the same number is
// the count of arguments in EncodeStorageBlock and the reply size in DecodeStorageBlock.
constexpr std::size_t StorageBlockSize = 50;

// The text ends in a space because EncodeStorageBlock appends the received count to it.
std::string StorageBlockUsage() {
  return Format("this function requires a vector of %zu integers as its argument. ", StorageBlockSize);
}

// The message is put together before the check, so that RequireExactValues has it at hand when the
// count is not 50. Only the low byte of a value is stored: 300 is kept as 44.
void EncodeStorageBlock(Command& command) {
  const std::string usage = StorageBlockUsage() + "Received only " + std::to_string(command.Values().size());
  AppendLowBytes(command, RequireExactValues(command, StorageBlockSize, usage));
}

// A reply of the wrong size is reported as text and does not throw. With 48 bytes the caller reads
// "Invalid answer: only 48bytes received out of 50."
void DecodeStorageBlock(const Command&, Response& response) {
  const std::size_t size = response.payload.size();
  response.SetText(size == StorageBlockSize
                       ? utilities::ToUpperHex(response.payload, " ") + " "
                       : Format("Invalid answer: only %zubytes received out of %zu.", size, StorageBlockSize));
}

// One definition serves both blocks, and AddIndexToFunction tells them apart by the position of
// the name in the family. A write given as text is refused with the usage message, since a block
// can only be set from integers.
constexpr Property RpiDataStorage{
    .family = {"rpi_data_storage_1", "rpi_data_storage_2"},
    .access = ReadWrite,
    .products = {{Qorb9, {8, 67, 8}, Since(0, 9, 0)}},
    .hidden = true,
    .op = OpRule::ByValues,
    .prepare = AddIndexToFunction,
    .encode = EncodeStorageBlock,
    .encodeText = [](Command&, std::string_view) { Refuse(StorageBlockUsage()); },
    .decode = DecodeStorageBlock,
};

}  // namespace

void RegisterStorage(command::CommandRegistry& registry) { Register(registry, {&RpiDataStorage}); }

}  // namespace zelmar::device::configuration
