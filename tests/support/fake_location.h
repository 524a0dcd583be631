#pragma once

#include "engine/location.h"

namespace qmv::testing {

// A position source that reports only when the test says so, and counts how it was driven.
class FakeLocation : public engine::Location {
 public:
  void start(Listener listener) override {
    listener_ = std::move(listener);
    ++starts;
  }
  void stop() override {
    if (listener_) ++stops;
    listener_ = nullptr;
  }

  bool listening() const { return static_cast<bool>(listener_); }
  // Delivers a report when listening; false when nobody listens.
  bool report(const engine::LocationReport& report) {
    if (!listener_) return false;
    const Listener listener = listener_;
    listener(report);
    return true;
  }

  int starts = 0;
  int stops = 0;

 private:
  Listener listener_;
};

}  // namespace qmv::testing
