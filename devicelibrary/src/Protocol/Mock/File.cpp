#include "Protocol/Mock/File.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/DynamicProperties.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;

constexpr std::chrono::seconds RestartTime{5};

}  // namespace

File::File(const std::shared_ptr<network::transport::FileChannel>& channel)
    : Mock(channel), channel_(channel), file_(channel) {}

void File::Restart() {
  const bool takenAway = channel_->TakeAway();
  interrupted_.PauseUnlessRaised(RestartTime);
  if (takenAway) {
    channel_->PutBack();
  }
}

void File::Interrupt() { interrupted_.Raise(); }

bool File::IsDeviceGone() { return !channel_->Exists(); }

bool File::Open() { return file_.Open(); }

bool File::Close(bool save) { return file_.Close(save); }

bool File::HasDynamicProperty(const std::string& key) { return MockDocumentHasDynamicProperty(key, file_.Document()); }

bool File::HasDefaultDynamicProperty(const std::string& key) {
  const json* defaults = file_.EnsureDefaultDocument();
  return defaults != nullptr && MockDocumentHasDynamicProperty(key, *defaults);
}

utilities::Bytes File::GetDynamicPropertyValue(const std::string& key) { return file_.EvaluateDynamicProperty(key); }

std::string File::GetString(const KeyPath& path) { return MockDocumentGetString(path, file_.Document()); }

std::int32_t File::GetInt(const KeyPath& path) { return MockDocumentGetInt(path, file_.Document()); }

std::uint64_t File::GetUInt64(const KeyPath& path) { return MockDocumentGetUInt64(path, file_.Document()); }

ValueKind File::Exists(const KeyPath& path) { return MockDocumentExists(path, file_.Document()); }

ValueKind File::DefaultExists(const KeyPath& path) {
  const json* defaults = file_.EnsureDefaultDocument();
  return defaults == nullptr ? ValueKind::Absent : MockDocumentExists(path, *defaults);
}

bool File::SetString(const KeyPath& path, const std::string& value) {
  return MockDocumentSetString(path, file_.Document(), value);
}

bool File::SetInt(const KeyPath& path, std::int32_t value) { return MockDocumentSetInt(path, file_.Document(), value); }

bool File::SetInt64(const KeyPath& path, std::int64_t value) {
  return MockDocumentSetInt64(path, file_.Document(), value);
}

bool File::SetArrayElementValue(const KeyPath& path, const std::string& arrayKey, std::uint32_t index,
                                const KeyPath& elementPath, const std::string& value) {
  return MockDocumentSetArrayElementValue(path, arrayKey, static_cast<std::int32_t>(index), elementPath,
                                          file_.Document(), value);
}

void File::ResetToDefaults() { ResetToDefault({}); }

bool File::ResetToDefault(const KeyPath& path) {
  const json* defaults = file_.EnsureDefaultDocument();
  return defaults != nullptr && MockDocumentResetToDefault(path, file_.Document(), *defaults);
}

bool File::ResetMatchingToDefault(const KeyPath& path, const std::string& keyPart) {
  const json* defaults = file_.EnsureDefaultDocument();
  return defaults != nullptr && MockDocumentResetMatchingToDefault(path, keyPart, file_.Document(), *defaults);
}

}  // namespace zelmar::protocol::channel
