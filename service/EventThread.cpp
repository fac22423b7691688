/*
 * Runs one worker thread that takes posted messages from a queue and passes HMI packets on to
 * routeHmiPacket; keep-alive messages are just logged. WakeUpProcess copies the bytes and queues
 * them under mutex_, and excute alternates between draining in ProcessMsg and sleeping in wait.
 * stop clears running_, the worker finishes its drain and leaves, and join collects it. A stopped
 * object can be started again, and messages left in the queue are then handled.
 */
#include "EventThread.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "IMEKIPC.h"
#include "ServiceLog.h"

static constexpr char kImeLogFile[] = "EventThread";

namespace {

// Logs the first bytes of a message whose handling failed; bytes the message does not have are
// shown as -1.
void logLeadingBytes(const EventMsg& message) {
  int bytes[11];
  for (int i = 0; i < 11; ++i) {
    // Read as unsigned, so a real 0xFF byte shows as 255 and not as the -1 of a missing byte.
    bytes[i] = (message.data() != nullptr && i < message.length())
                   ? static_cast<unsigned char>(message.data()[i])
                   : -1;
  }
  IME_LOG_ERROR("[IME-ASIA]str0[%d] str1[%d] str2[%d] str3[%d] str4[%d] str5[%d]", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
  IME_LOG_ERROR("[IME-ASIA]str6[%d] str7[%d] str8[%d] str9[%d] str10[%d]", bytes[6], bytes[7],
                bytes[8], bytes[9], bytes[10]);
}

}  // namespace

EventMsg::EventMsg(unsigned long long src, const char* data, int length)
    : src_(src), length_(length) {
  try {
    if (length < 0) throw std::length_error("negative length");
    if (data == nullptr && length > 0) throw std::invalid_argument("no data");
    data_ = new char[static_cast<size_t>(length) + 1];
    if (length > 0) std::memcpy(data_, data, static_cast<size_t>(length));
    data_[length] = '\0';
  } catch (const std::exception& e) {
    IME_LOG_ERROR("[IME-ASIA]Alloc fail: %s", e.what());
    data_ = nullptr;
  }
}

EventMsg::~EventMsg() { delete[] data_; }

EventThread::EventThread() = default;

EventThread::~EventThread() {
  if (thread_.joinable()) {
    stop();
    join();
  }
  // The worker must be gone by now, because this loop reads the queue without the lock.
  for (EventMsg* message : queue_) delete message;
}

void EventThread::start() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (running_) return;
  if (thread_.joinable()) {
    // A worker stopped earlier leaves its loop once it sees the flag; collect it (outside the
    // lock, which it needs to get there) before starting the next one.
    std::thread stopped = std::move(thread_);
    lock.unlock();
    stopped.join();
    lock.lock();
    if (running_) return;  // another start came first
  }
  // Set before the thread exists: a worker that found running_ false would leave after its first
  // drain.
  running_ = true;
  thread_ = std::thread(&EventThread::excute, this);
}

bool EventThread::isRunning() {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

void EventThread::WakeUpProcess(unsigned long long src, int length, const char* data) {
  try {
    auto message = std::make_unique<EventMsg>(src, data, length);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Ownership passes to the queue once push_back has succeeded; if it throws, the unique_ptr
      // still frees the message.
      queue_.push_back(message.get());
      message.release();
      ++count_;
    }
    condition_.notify_one();
  } catch (const std::bad_alloc& e) {
    IME_LOG_ERROR("[IME-ASIA]Alloc fail: %s", e.what());
  } catch (const std::exception& e) {
    IME_LOG_ERROR("[IME-ASIA]exception: %s", e.what());
  }
}

void EventThread::excute() {
  IME_LOG_DEBUG("[IME-ASIA]excute");
  for (;;) {
    ProcessMsg();
    // If an exception cut the drain short, the remaining messages are still queued: wait returns
    // at once and, while running_ holds, the next pass handles them.
    wait();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
  }
}

void EventThread::ProcessMsg() {
  // Declared outside the try block so that the catch below can still log the bytes of the failing
  // message.
  std::unique_ptr<EventMsg> inHand;
  // The lock is held during the whole drain, handlers included, so posts wait until it ends, and a
  // handler must not call a method of this object that takes mutex_.
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    while (!queue_.empty()) {
      inHand.reset(queue_.front());
      queue_.pop_front();
      --count_;
      if (!inHand) {
        IME_LOG_WARNING("[IME-ASIA]pLogMsg is NULL~~~~~~~~~~~~~~~~~~");
        continue;
      }
      if (inHand->src() == kHmiAppId) {
        if (inHand->data() != nullptr &&
            !hmiPacketTooShort(kImeLogFile, __func__, inHand->length())) {
          routeHmiPacket(kImeLogFile, __func__, inHand->data(), inHand->length());
        }
      } else if (inHand->src() == kAliveSource) {
        IME_LOG_DEBUG("[IME-ASIA]IME-ASIA ALIVE !!!");
      }
      inHand.reset();
    }
  } catch (const std::bad_alloc& e) {
    IME_LOG_ERROR("[IME-ASIA]Alloc fail: %s", e.what());
  } catch (const std::exception& e) {
    IME_LOG_ERROR("[IME-ASIA]std::exception: %s", e.what());
    if (inHand) logLeadingBytes(*inHand);
  }
}

void EventThread::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before sleeping, so a message posted or a stop made before this call
  // is not missed.
  condition_.wait(lock, [this] { return !queue_.empty() || !running_; });
}

void EventThread::notify() { condition_.notify_one(); }

void EventThread::stop() {
  IME_LOG_DEBUG("[IME-ASIA]stop");
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  condition_.notify_one();
}

void EventThread::join() {
  IME_LOG_DEBUG("[IME-ASIA]join");
  // A thread cannot join itself, so a call from the worker does nothing.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}
