// A worker thread with a queue of messages: the main thread's keep-alive posts land here.
#pragma once

#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

// Application id of the service's own keep-alive messages.
inline constexpr unsigned long long kAliveSource = 1010;

// One queued message: an owned copy of the posted bytes with one zero byte appended.
class EventMsg {
 public:
  // Copies `length` bytes of `data`. When the copy cannot be made (no memory, a negative length,
  // or no bytes to copy from) the message keeps no data and the failure is logged.
  EventMsg(unsigned long long src, const char* data, int length);
  virtual ~EventMsg();
  EventMsg(const EventMsg&) = delete;
  EventMsg& operator=(const EventMsg&) = delete;

  // Null when the copy failed.
  char* data() const { return data_; }
  unsigned long long src() const { return src_; }
  int length() const { return length_; }

 private:
  char* data_ = nullptr;
  unsigned long long src_;
  int length_;
};

class EventThread {
 public:
  EventThread();
  // Stops and joins a worker that still runs, then frees what is left in the queue.
  virtual ~EventThread();
  EventThread(const EventThread&) = delete;
  EventThread& operator=(const EventThread&) = delete;

  // Starts the worker unless it already runs.
  void start();
  bool isRunning();
  // Queues a copy of `length` bytes from `src` and wakes the worker.
  void WakeUpProcess(unsigned long long src, int length, const char* data);
  // Thread body: drain, wait, until stopped.
  void excute();
  // Handles every queued message, in posting order.
  void ProcessMsg();
  // Blocks until a message is queued or the worker is stopped.
  void wait();
  void notify();
  // Asks the worker to end after its current drain.
  void stop();
  void join();

 private:
  std::thread thread_;
  std::mutex mutex_;  // guards queue_, count_ and running_
  std::condition_variable condition_;
  std::list<EventMsg*> queue_;  // owned until taken
  size_t count_ = 0;
  bool running_ = false;
};
