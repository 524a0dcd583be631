#pragma once

namespace qmv::engine {

class Group;
class Stage;

// The platform's busy spinner, drawn in the middle of the overlay. While it is on it takes every
// touch, as the phones' own indicator does. It does not animate, so a waiting screen leaves the
// loop idle and screenshots stay steady.
class ActivityIndicator {
 public:
  explicit ActivityIndicator(Stage& stage);

  void setOn(bool on);
  bool isOn() const { return view_ != nullptr; }

 private:
  Stage& stage_;
  Group* view_ = nullptr;
};

}  // namespace qmv::engine
