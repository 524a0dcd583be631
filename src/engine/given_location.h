#pragma once

#include <optional>

#include "engine/location.h"
#include "engine/loop.h"

namespace qmv::engine {

// A position source that knows one answer in advance: it reports it once after every start, or
// never reports at all when it has none, as a phone without a fix does. It stands in for the
// phone's source where the machine has none.
class GivenLocation : public Location {
 public:
  GivenLocation(Loop& loop, std::optional<LocationReport> report);
  ~GivenLocation() override;

  void start(Listener listener) override;
  void stop() override;

 private:
  Loop& loop_;
  std::optional<LocationReport> report_;
  Listener listener_;
  std::optional<TimerId> pending_;
};

}  // namespace qmv::engine
