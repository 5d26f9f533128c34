#pragma once
// Whether the device has a way to the internet, asked of the platform without sending
// anything (no probe, no lookup). This base is the headless backend: it answers the value
// it was given (true unless set). The desktop backend (platform/linux) looks for a
// default route on an interface that is up.

namespace engine {

class NetworkStatus {
 public:
  NetworkStatus() = default;
  virtual ~NetworkStatus() = default;
  NetworkStatus(const NetworkStatus&) = delete;
  NetworkStatus& operator=(const NetworkStatus&) = delete;

  virtual bool IsInternetAvailable() const { return available; }
  // Headless: the answer to give.
  void SetAvailable(bool value) { available = value; }

 private:
  bool available = true;
};

}  // namespace engine
