// Where the endpoints of the IPC stand-in meet: one socket per application id in one directory.
//
// The directory is created with mode 0700, so only processes of its owner can bind or reach an
// endpoint: the socket a packet comes from names its sender, and nobody else can take that name.
#pragma once

#include <optional>
#include <string>

namespace frame {

inline constexpr char kRuntimeDirEnv[] = "IME_IPC_DIR";
inline constexpr char kDefaultRuntimeDir[] = "/run/ime-ipc";

// The directory named by IME_IPC_DIR, else the default.
std::string runtimeDir();

// Creates the directory (and missing parents) or checks an existing one: it must be a real
// directory owned by this user; group and other access is taken away. Returns false with a log
// line when the directory cannot be used.
bool prepareRuntimeDir(const std::string& dir);

// The socket path of an application id: "<dir>/app-<id>.sock".
std::string endpointPath(const std::string& dir, unsigned short appId);

// The application id of a socket path made by endpointPath in `dir`; nothing for any other path.
std::optional<unsigned short> appIdOfPath(const std::string& dir, const std::string& path);

}  // namespace frame
