// IPC stand-in over Unix-domain datagram sockets.
//
// Every endpoint binds "<runtime dir>/app-<id>.sock" and sends from that socket, so the receiver
// learns the sender's application id from the source address the kernel reports; a packet from
// an unbound or foreign socket has no application id and is dropped. One datagram is one packet,
// up to kMaxPacket bytes.
#include <frame/Frame.h>
#include <poll.h>
#include <qo_log.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "frame/RuntimeDir.h"

namespace frame {
namespace {

constexpr char kLogFile[] = "frame/Frame";
// A receiver that does not read makes a sender wait at most this long.
constexpr int kSendTimeoutMs = 2000;
// Four times kMaxPacket (4 x 128 KiB), requested for both directions in open(). A Unix datagram is
// sent whole or not at all, so the send buffer has to hold a complete packet.
constexpr int kSocketBuffer = 512 * 1024;

#define FRAME_LOG(level, format, ...) \
  qo_log_print(kLogFile, __func__, __LINE__, level, 3584, 0, format __VA_OPT__(, ) __VA_ARGS__)

// Gives nothing when the path would fill sun_path completely. The address starts zeroed, so a path
// that passes always has a NUL after it; with Linux's 108-byte field the longest accepted path has
// 107 characters.
std::optional<sockaddr_un> socketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

// True when a live endpoint is bound at `address`; a leftover file of a dead one refuses.
bool someoneListens(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // Without a probe socket the answer is unknown, so the name counts as taken and open() does not
  // unlink it.
  if (probe < 0) return true;
  const bool live =
      connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return live;
}

}  // namespace

Message::Message() = default;
Message::~Message() = default;

// A null name becomes an empty string, because std::string cannot be built from a null pointer.
QueueInfo::QueueInfo(const char* name, Message* message)
    : name_(name != nullptr ? name : ""), message_(message) {}

struct Frame::Impl {
  unsigned short appId = 0;
  std::vector<Message*> messages;  // owned: the framework keeps its queues' messages
  std::string dir;
  std::string path;
  int fd = -1;
  // An eventfd that stop() writes to, so that the receive thread leaves a poll() that has no
  // timeout.
  int wakeFd = -1;
  // Device and inode of the socket file this endpoint bound. withdraw() compares them, since the
  // path alone cannot tell this endpoint's file from a successor's.
  dev_t boundDev = 0;
  ino_t boundIno = 0;
  std::mutex runMutex;  // guards receiver start and stop
  std::thread receiver;

  bool open();
  void withdraw();
  void close();
  void receiveLoop(Frame& owner);
  void deliverOne(Frame& owner, std::vector<char>& buffer);
};

// Leaves fd at -1 on every failure, and run() and send() test that value.
bool Frame::Impl::open() {
  dir = runtimeDir();
  if (!prepareRuntimeDir(dir)) return false;
  path = endpointPath(dir, appId);
  const auto address = socketAddress(path);
  if (!address) {
    FRAME_LOG(QO_LOG_ERROR, "[frame] socket path too long: %s", path.c_str());
    return false;
  }
  fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    FRAME_LOG(QO_LOG_ERROR, "[frame] socket: %s", std::strerror(errno));
    return false;
  }
  const auto* raw = reinterpret_cast<const sockaddr*>(&*address);
  int error = bind(fd, raw, sizeof *address) == 0 ? 0 : errno;
  // A Unix socket's file outlives its process, so bind() reports EADDRINUSE after a crash too.
  // Only when nobody answers at the name is the file removed and bind() tried once more; a live
  // endpoint keeps its name and this one fails.
  if (error == EADDRINUSE && !someoneListens(*address)) {
    unlink(path.c_str());
    error = bind(fd, raw, sizeof *address) == 0 ? 0 : errno;
  }
  if (error != 0) {
    FRAME_LOG(QO_LOG_ERROR, "[frame] application %u cannot bind %s: %s", appId, path.c_str(),
              std::strerror(error));
    ::close(fd);
    fd = -1;
    return false;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    boundDev = info.st_dev;
    boundIno = info.st_ino;
  }
  // Splits the milliseconds into seconds and microseconds: 2000 ms gives {2, 0}. Once it expires,
  // sendto() fails with EAGAIN and send() returns -1.
  const timeval timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
  wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return true;
}

void Frame::Impl::withdraw() {
  if (fd < 0) return;
  // Remove the name only while it is still ours: a successor may have replaced it.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && info.st_dev == boundDev && info.st_ino == boundIno) {
    unlink(path.c_str());
  }
}

// The name goes before the descriptor, because withdraw() does nothing once fd is -1. Both
// descriptors are reset, so a second call has no effect.
void Frame::Impl::close() {
  if (fd >= 0) {
    withdraw();
    ::close(fd);
    fd = -1;
  }
  if (wakeFd >= 0) {
    ::close(wakeFd);
    wakeFd = -1;
  }
}

// Reads at most one datagram and hands it to the owner's event handler on the calling thread. An
// empty datagram is delivered too, with length 0.
void Frame::Impl::deliverOne(Frame& owner, std::vector<char>& buffer) {
  sockaddr_un from{};
  iovec io{buffer.data(), buffer.size()};
  msghdr header{};
  header.msg_name = &from;
  header.msg_namelen = sizeof from;
  header.msg_iov = &io;
  header.msg_iovlen = 1;
  // MSG_DONTWAIT keeps the thread from blocking here, where the wake descriptor would go
  // unnoticed; finding nothing to read is not an error.
  const ssize_t n = recvmsg(fd, &header, MSG_DONTWAIT);
  if (n < 0) {
    if (errno != EAGAIN && errno != EINTR) {
      FRAME_LOG(QO_LOG_ERROR, "[frame] recvmsg: %s", std::strerror(errno));
    }
    return;
  }
  if ((header.msg_flags & MSG_TRUNC) != 0) {
    FRAME_LOG(QO_LOG_WARNING, "[frame] dropped a packet longer than %u bytes", kMaxPacket);
    return;
  }
  std::optional<unsigned short> src;
  // An unbound sender reports no path bytes, so src stays empty and the packet is dropped below.
  if (header.msg_namelen > offsetof(sockaddr_un, sun_path)) {
    // The path need not end in a NUL within the reported length, so the search stops there. A name
    // that starts with a NUL yields an empty string, which appIdOfPath() refuses.
    const size_t length =
        strnlen(from.sun_path, header.msg_namelen - offsetof(sockaddr_un, sun_path));
    src = appIdOfPath(dir, std::string(from.sun_path, length));
  }
  if (!src) {
    FRAME_LOG(QO_LOG_WARNING, "[frame] dropped a packet of %zd bytes from an unregistered sender",
              n);
    return;
  }
  // The buffer is reused for the next packet, so a handler that needs the bytes later must copy
  // them.
  owner.event_handler(*src, static_cast<unsigned int>(n), buffer.data());
}

void Frame::Impl::receiveLoop(Frame& owner) {
  // One spare byte, so that a packet of exactly kMaxPacket bytes is not taken as truncated.
  std::vector<char> buffer(kMaxPacket + 1);
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      FRAME_LOG(QO_LOG_ERROR, "[frame] poll: %s", std::strerror(errno));
      return;
    }
    // Checked before the socket, so a stop request wins over packets that are still queued.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) != 0) deliverOne(owner, buffer);
  }
}

// Takes ownership of each non-null message, so no pointer may appear in two queues. A failed
// open() is not reported here; it shows later as -1 from run() and send().
Frame::Frame(unsigned short appId, const std::vector<QueueInfo>& queues, ProcessMgr* /*manager*/)
    : impl_(std::make_unique<Impl>()) {
  impl_->appId = appId;
  for (const QueueInfo& queue : queues) {
    if (queue.message() != nullptr) impl_->messages.push_back(queue.message());
  }
  impl_->open();
}

// The thread must have ended before the descriptors it polls are closed and the messages are
// deleted.
Frame::~Frame() {
  stop();
  impl_->close();
  for (Message* message : impl_->messages) delete message;
}

int Frame::run() {
  std::lock_guard<std::mutex> lock(impl_->runMutex);
  if (impl_->fd < 0 || impl_->wakeFd < 0) return -1;
  // A thread that was already started is kept, so calling run() twice still gives one receiver and
  // returns 0.
  if (!impl_->receiver.joinable()) {
    impl_->receiver = std::thread([this] { impl_->receiveLoop(*this); });
  }
  return 0;
}

void Frame::stop() {
  std::lock_guard<std::mutex> lock(impl_->runMutex);
  if (!impl_->receiver.joinable()) return;
  const uint64_t one = 1;
  if (write(impl_->wakeFd, &one, sizeof one) < 0) {
    FRAME_LOG(QO_LOG_ERROR, "[frame] cannot wake the receive thread: %s", std::strerror(errno));
  }
  // A thread cannot join itself. The wake has already been written, so the loop ends after the
  // handler returns, but the thread stays joinable and a later stop() from another thread must
  // join it.
  if (impl_->receiver.get_id() == std::this_thread::get_id()) {
    FRAME_LOG(QO_LOG_ERROR, "[frame] stop() called from the receive thread of application %u",
              impl_->appId);
    return;
  }
  impl_->receiver.join();
}

// Null data is accepted only with length 0. The destination's path is rebuilt on each call, so a
// peer that restarts under the same id is reached without any reconnect.
int Frame::send(unsigned short destination, unsigned int length, char* data) {
  if (impl_->fd < 0 || (data == nullptr && length > 0) || length > kMaxPacket) return -1;
  const auto address = socketAddress(endpointPath(impl_->dir, destination));
  if (!address) return -1;
  ssize_t n;
  do {
    n = sendto(impl_->fd, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&*address),
               sizeof *address);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<int>(n);
}

void Frame::withdraw() { impl_->withdraw(); }

unsigned short Frame::appId() const { return impl_->appId; }

}  // namespace frame
