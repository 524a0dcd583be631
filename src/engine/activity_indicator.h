#pragma once

#include <functional>
#include <string>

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
  // What a reader hears the indicator called ("Loading"), asked anew at each showing so that it
  // follows the language of the moment.
  void nameWith(std::function<std::string()> name) { name_ = std::move(name); }

 private:
  Stage& stage_;
  std::function<std::string()> name_;
  Group* view_ = nullptr;
};

}  // namespace qmv::engine
