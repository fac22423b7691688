/*
 * Runs endpoints against each other over real Unix datagram sockets and checks delivery, sender
 * ids, refused sends and the handling of socket files. The fixture points the runtime directory at
 * a temporary one, where endpoints reach each other by application id through their socket files.
 * A successful send does not mean the receiver has the packet yet, so tests call waitForPackets()
 * before they rely on what arrived.
 */
#include <frame/Frame.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "frame/RuntimeDir.h"
#include "support/LogCapture.h"
#include "support/RecordingEndpoint.h"
#include "support/TempDir.h"

namespace {

using test::RecordingEndpoint;

class FrameTest : public ::testing::Test {
 protected:
  std::string ipcDir() const { return (tmp_.path() / "ipc").string(); }
  std::string socketOf(unsigned short appId) const { return frame::endpointPath(ipcDir(), appId); }

  test::TempDir tmp_;
  // Must stay below tmp_: members are built in declaration order, and this initializer reads
  // tmp_.path().
  test::ScopedEnv env_{frame::kRuntimeDirEnv, (tmp_.path() / "ipc").string()};
};

// Byte i is i * 7 + 3 modulo 256, so 3, 10, 17, and after 255 at index 36 comes 6. The pattern
// repeats only every 256 bytes, which makes lost or shifted bytes visible.
std::string patterned(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

TEST_F(FrameTest, PacketsArriveWholeWithTheSendersApplicationId) {
  RecordingEndpoint service(1010);
  RecordingEndpoint hmi(15);
  ASSERT_EQ(service.run(), 0);
  ASSERT_EQ(hmi.run(), 0);

  // The empty packet counts as a delivery too, so the wait below expects six.
  const std::vector<size_t> sizes = {0, 1, 20, 1024, 26 * 1024, 64 * 1024};
  for (size_t size : sizes) {
    std::string bytes = patterned(size);
    EXPECT_EQ(hmi.send(1010, static_cast<unsigned int>(size), bytes.data()), static_cast<int>(size))
        << size;
  }
  ASSERT_TRUE(service.waitForPackets(sizes.size()));
  const auto packets = service.packets();
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(packets[i].src, 15u);
    EXPECT_EQ(packets[i].bytes, patterned(sizes[i])) << "packet of " << sizes[i] << " bytes";
  }
  EXPECT_TRUE(hmi.packets().empty());
}

TEST_F(FrameTest, PacketsSentBeforeRunAreDeliveredOnceRunning) {
  RecordingEndpoint service(1010);
  RecordingEndpoint hmi(15);
  char byte = 'x';
  // This succeeds before run(), so constructing the service is enough to make its socket
  // reachable; the packet waits there until the service runs.
  ASSERT_EQ(hmi.send(1010, 1, &byte), 1);
  ASSERT_EQ(service.run(), 0);
  ASSERT_TRUE(service.waitForPackets(1));
}

TEST_F(FrameTest, SendToADestinationThatDoesNotListenFails) {
  RecordingEndpoint hmi(15);
  char byte = 'x';
  EXPECT_LT(hmi.send(1010, 1, &byte), 0) << "no socket at all";
  { RecordingEndpoint gone(1010); }
  EXPECT_FALSE(std::filesystem::exists(socketOf(1010))) << "a closed endpoint removes its socket";
  EXPECT_LT(hmi.send(1010, 1, &byte), 0);
}

TEST_F(FrameTest, OversizedAndNullPacketsAreRefused) {
  RecordingEndpoint service(1010);
  RecordingEndpoint hmi(15);
  std::string huge(1024 * 1024, 'x');
  // The limit lies somewhere between the 64 KiB that the first test delivers and this 1 MiB.
  EXPECT_LT(hmi.send(1010, static_cast<unsigned int>(huge.size()), huge.data()), 0);
  EXPECT_LT(hmi.send(1010, 4, nullptr), 0);
}

TEST_F(FrameTest, APacketFromAnUnregisteredSocketIsDroppedWithALogLine) {
  test::LogCapture log;
  RecordingEndpoint service(1010);
  ASSERT_EQ(service.run(), 0);

  // Never bound, so the socket has no path from which a sender id could be taken.
  const int anonymous = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(anonymous, 0);
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  const std::string path = socketOf(1010);
  // Copies no terminator; the zeroed struct supplies it, provided the path is shorter than
  // sun_path.
  std::memcpy(to.sun_path, path.c_str(), path.size());
  ASSERT_EQ(sendto(anonymous, "spoof", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 5);
  close(anonymous);

  // Waiting for the log line first gives the empty check meaning: by then the packet has been read
  // and judged.
  ASSERT_TRUE(log.waitForText("[frame] dropped a packet of 5 bytes from an unregistered sender"));
  EXPECT_TRUE(service.packets().empty());
}

TEST_F(FrameTest, AnApplicationIdHasOneLiveEndpoint) {
  test::LogCapture log;
  RecordingEndpoint first(1010);
  ASSERT_EQ(first.run(), 0);
  RecordingEndpoint second(1010);
  EXPECT_LT(second.run(), 0);
  char byte = 'x';
  EXPECT_LT(second.send(15, 1, &byte), 0);
}

TEST_F(FrameTest, ALeftoverSocketOfADeadEndpointIsReplaced) {
  std::filesystem::create_directories(ipcDir());
  const int dead = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketOf(1010);
  std::memcpy(address.sun_path, path.c_str(), path.size());
  // Binding creates the socket file and closing does not remove it, so the service finds its path
  // already taken.
  ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(dead);  // the file stays behind, as after a crash

  RecordingEndpoint service(1010);
  RecordingEndpoint hmi(15);
  ASSERT_EQ(service.run(), 0);
  char byte = 'x';
  ASSERT_EQ(hmi.send(1010, 1, &byte), 1);
  EXPECT_TRUE(service.waitForPackets(1));
}

TEST_F(FrameTest, TheRuntimeDirectoryIsPrivate) {
  RecordingEndpoint service(1010);
  struct stat info {};
  ASSERT_EQ(stat(ipcDir().c_str(), &info), 0);
  // The mask strips the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FrameTest, RunTwiceAndStopTwiceAreHarmless) {
  RecordingEndpoint service(1010);
  RecordingEndpoint hmi(15);
  EXPECT_EQ(service.run(), 0);
  EXPECT_EQ(service.run(), 0);
  char byte = 'x';
  ASSERT_EQ(hmi.send(1010, 1, &byte), 1);
  ASSERT_TRUE(service.waitForPackets(1));
  service.stop();
  service.stop();
  EXPECT_EQ(service.packets().size(), 1u);
}

}  // namespace
