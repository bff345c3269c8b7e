#include "Protocol/Mock/MockDocumentFile.h"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/DefaultDocument.h"
#include "Protocol/Mock/DynamicProperties.h"
#include "Protocol/Mock/MockDocument.h"
#include "Utilities/Exceptions.h"
#include "Utilities/Json.h"

namespace zelmar::protocol::channel {

using network::transport::FileChannel;
using nlohmann::json;

MockDocumentFile::MockDocumentFile(std::shared_ptr<FileChannel> channel)
    : channel_(std::move(channel)), document_(std::make_unique<json>()) {}

MockDocumentFile::~MockDocumentFile() = default;

bool MockDocumentFile::Open() {
  FileChannel::Lock lock = channel_->LockFile();
  std::string text = channel_->ReadAll().value_or("");
  json parsed = utilities::TryParseJson(text);
  if (parsed.is_discarded()) {
    return false;
  }
  *document_ = std::move(parsed);
  fileText_ = std::move(text);
  brackets_.push_back(std::move(lock));
  return true;
}

bool MockDocumentFile::Close(bool save) {
  const FileChannel::Lock lock = channel_->LockFile();
  if (brackets_.empty()) {
    return !save;
  }
  brackets_.pop_back();
  const bool saveIsDue = std::exchange(sequenceMoved_, false) || save;
  return !saveIsDue || Save();
}

json& MockDocumentFile::Document() { return *document_; }

const json* MockDocumentFile::EnsureDefaultDocument() {
  if (defaultDocument_ == nullptr) {
    if (std::optional<json> made = MakeDefaultDocument(*document_)) {
      defaultDocument_ = std::make_unique<const json>(std::move(*made));
    }
  }
  return defaultDocument_.get();
}

utilities::Bytes MockDocumentFile::EvaluateDynamicProperty(const std::string& name) {
  const auto position = [&] {
    const json* stored = MockDocumentFind({"state", name}, *document_);
    return stored == nullptr ? json() : *stored;
  };
  const json before = position();
  utilities::Bytes value = MockDocumentEvaluateDynamicProperty(name, *document_);
  const json after = position();
  // Saving the end mark of a sequence that never started would make a stored value of it, which sets then overwrite.
  const bool neverStarted = before.is_null() && after < 0;
  if (after != before && !neverStarted && MockDocumentHasSequence(name, *document_)) {
    sequenceMoved_ = true;
  }
  return value;
}

bool MockDocumentFile::Save() {
  std::string text;
  // Serialising throws for a text that is not UTF-8.
  if (!utilities::RunGuarded([&] { text = document_->dump(/*indent=*/2); })) {
    return false;
  }
  if (text != fileText_ && !channel_->WriteAll(text)) {
    return false;
  }
  fileText_ = std::move(text);
  return true;
}

}  // namespace zelmar::protocol::channel
