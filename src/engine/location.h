#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qmv::engine {

// One report of the phone's position source. A field the source did not report stays absent: a
// report may carry a position, an error, or both.
struct LocationReport {
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<int> errorCode;
  std::optional<std::string> errorMessage;
};

// The phone's position source. Reports arrive on the app's loop after start(), never inside it,
// until stop(). Starting again replaces the listener; stopping a stopped source does nothing.
class Location {
 public:
  using Listener = std::function<void(const LocationReport&)>;

  virtual ~Location() = default;
  virtual void start(Listener listener) = 0;
  virtual void stop() = 0;
};

}  // namespace qmv::engine
