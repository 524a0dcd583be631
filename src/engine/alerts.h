#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qmv::engine {

class Group;
class Stage;

using AlertId = std::uint64_t;

struct AlertResult {
  bool dismissed = false;  // closed by the app rather than by a button
  int index = -1;          // the pressed button, counted from 0
};

struct OpenAlert {
  AlertId id = 0;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
};

// Modal alerts drawn on the stage's overlay, the newest on top. An alert without buttons stays
// until the app closes it. The completion runs once: with the button pressed, or dismissed when
// the app closes the alert.
class Alerts {
 public:
  using OnComplete = std::function<void(const AlertResult&)>;

  explicit Alerts(Stage& stage);
  ~Alerts();
  Alerts(const Alerts&) = delete;
  Alerts& operator=(const Alerts&) = delete;

  AlertId show(const std::string& title, const std::string& message,
               const std::vector<std::string>& buttons, OnComplete onComplete = {});
  // Closing an alert that is already closed does nothing.
  void cancel(AlertId id);
  void press(AlertId id, int index);
  bool isOpen(AlertId id) const;
  std::vector<OpenAlert> open() const;

 private:
  struct Shown {
    OpenAlert alert;
    OnComplete onComplete;
    Group* view;
  };

  Group* draw(AlertId id, const OpenAlert& alert);
  void close(AlertId id, const AlertResult& result);

  Stage& stage_;
  AlertId nextId_ = 1;
  std::vector<Shown> shown_;
};

}  // namespace qmv::engine
