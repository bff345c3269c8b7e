#pragma once

// The keys under which a connection keeps its facades, and the names that their users give them.
namespace zelmar::protocol::channel::names {

inline constexpr char Config[] = "config";
inline constexpr char UniConnect[] = "uniconnect";
inline constexpr char FirmwareLoad[] = "fw-load";
inline constexpr char FirmwareVersion[] = "fw-version";
inline constexpr char Headset[] = "headset";
inline constexpr char Control[] = "cntrl";
inline constexpr char AudioStreamIn[] = "audio-stream-in";
inline constexpr char PushEvent[] = "push-event";  // Followed by the port number.

inline constexpr char FirmwareFile[] = "fw-file";  // A key only: the facade is named FileTransfer.
inline constexpr char FileTransfer[] = "file-transfer";

inline constexpr char BulkTransfer[] = "bulk-transfer";  // A key only: the facade is named Loopback.
inline constexpr char Loopback[] = "loopback";

}  // namespace zelmar::protocol::channel::names
