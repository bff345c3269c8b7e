// The entry points of libFuzzer: fuzzer --<harness> <folder> [libFuzzer's options]. A folder that does not exist is
// made and filled with seeds, and gets a dictionary, <folder>.dict. A file in its place is run as the only input.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "Device/BuiltInCommands.h"
#include "Protocol/Mock/DefaultDocument.h"
#include "Utilities/Format.h"
#include "fuzz/Harness.h"
#include "support/Services/TestServices.h"

namespace zelmar::fuzz {
namespace {

const Harness* chosen = nullptr;

// The names of the properties, and the keys and values of the default documents.
std::set<std::string> Words() {
  std::set<std::string> words{std::string(Fields::Separator), "@deep", "2147483647", "-2147483648", "1e308", "nan"};
  for (const std::string& name : device::BuiltInCommands().GetNames()) {
    words.insert(name + "\n");
  }
  for (const char* type : {"qorb5", "dual-qorb", "qorb9", "visk8", "VEXA_SystemHub-1-1"}) {
    const nlohmann::json defaults = protocol::channel::MakeDefaultDocument({{"type", type}}).value();
    for (const auto& entry : defaults.at("state").items()) {
      words.insert('"' + entry.key() + "\":" + entry.value().dump() + ',');
      words.insert(entry.value().is_string() ? entry.value().get<std::string>() : entry.key());
    }
  }
  return words;
}

void WriteDictionary(const std::string& path) {
  constexpr std::size_t LongestWord = 64;  // libFuzzer's limit.
  std::ofstream file(path);
  for (const std::string& word : Words()) {
    if (!word.empty() && word.size() <= LongestWord) {
      file << "\"\\x" << utilities::ToHex(utilities::AsBytes(word), "\\x") << "\"\n";
    }
  }
}

void WriteSeeds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  int count = 0;
  for (const std::string& seed : chosen->seeds()) {
    std::ofstream(folder / ("seed-" + std::to_string(++count)), std::ios::binary) << seed;
  }
}

void Prepare(const std::vector<std::string>& arguments) {
  test::InstallTestServices();
  for (const Harness* harness : Harnesses) {
    if (arguments.size() > 2 && arguments[1] == "--" + std::string(harness->name)) {
      chosen = harness;
    }
  }
  Require(chosen != nullptr, "Usage: fuzzer --<harness> <folder or input> [options]");
  if (!std::filesystem::exists(arguments[2])) {
    Hurry hurry;
    WriteSeeds(arguments[2]);
    WriteDictionary(arguments[2] + ".dict");
  }
}

}  // namespace
}  // namespace zelmar::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  zelmar::fuzz::Prepare({*argv, *argv + *argc});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelmar::fuzz::Hurry hurry;
  zelmar::fuzz::chosen->run(zelmar::utilities::AsText({data, size}));
  return 0;
}
