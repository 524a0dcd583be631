#pragma once

#include <memory>
#include <set>

#include "engine/location.h"
#include "engine/loop.h"

class QGeoPositionInfoSource;

namespace qmv::engine {

// The system's position source through Qt Positioning (GeoClue on a Linux desktop, the phone's
// own service on Android and iOS).
class QtLocation : public Location {
 public:
  // Nothing when the system offers no position source at all.
  static std::unique_ptr<QtLocation> createDefault(Loop& loop);
  ~QtLocation() override;

  void start(Listener listener) override;
  void stop() override;

 private:
  QtLocation(Loop& loop, QGeoPositionInfoSource* source);
  void deliver(const LocationReport& report);

  Loop& loop_;
  QGeoPositionInfoSource* source_;  // owned
  Listener listener_;
  // Bumped by every start and stop, so a report queued for an earlier listening is dropped.
  unsigned listening_ = 0;
  std::set<TimerId> queued_;
};

}  // namespace qmv::engine
