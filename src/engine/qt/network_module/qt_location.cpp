/*
 * Turns the position updates and errors of a Qt source into LocationReports for a single listener.
 * Both signals end in deliver(), which queues the report on the loop instead of calling the
 * listener directly. start() and stop() change the listening number that each queued report is
 * checked against when its turn comes.
 */
#include "engine/qt/network_module/qt_location.h"

#include <QGeoPositionInfoSource>

namespace qmv::engine {

namespace {

std::string errorText(QGeoPositionInfoSource::Error error) {
  switch (error) {
    case QGeoPositionInfoSource::AccessError:
      return "Location access is denied";
    case QGeoPositionInfoSource::ClosedError:
      return "Location services are off";
    case QGeoPositionInfoSource::UpdateTimeoutError:
      return "No position could be found in time";
    default:
      return "The position source failed";
  }
}

}  // namespace

std::unique_ptr<QtLocation> QtLocation::createDefault(Loop& loop) {
  QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(nullptr);
  if (!source) return nullptr;
  return std::unique_ptr<QtLocation>(new QtLocation(loop, source));
}

QtLocation::QtLocation(Loop& loop, QGeoPositionInfoSource* source) : loop_(loop), source_(source) {
  QObject::connect(source_, &QGeoPositionInfoSource::positionUpdated, source_,
                   [this](const QGeoPositionInfo& info) {
                     LocationReport report;
                     if (info.isValid()) {
                       report.latitude = info.coordinate().latitude();
                       report.longitude = info.coordinate().longitude();
                     }
                     deliver(report);
                   });
  QObject::connect(source_, &QGeoPositionInfoSource::errorOccurred, source_,
                   [this](QGeoPositionInfoSource::Error error) {
                     LocationReport report;
                     report.errorCode = static_cast<int>(error);
                     report.errorMessage = errorText(error);
                     deliver(report);
                   });
}

QtLocation::~QtLocation() {
  stop();
  // The queued callbacks capture this, so those still waiting must not run once the object is
  // gone.
  for (const TimerId id : queued_) loop_.cancel(id);
  delete source_;
}

void QtLocation::start(Listener listener) {
  ++listening_;
  listener_ = std::move(listener);
  // Comes last: a report made inside this call must already carry the new number, or it would be
  // dropped.
  source_->startUpdates();
}

void QtLocation::stop() {
  ++listening_;
  listener_ = nullptr;
  source_->stopUpdates();
}

// A source may report from inside startUpdates(); the report still reaches the app on a later
// turn of the loop, as the interface promises.
void QtLocation::deliver(const LocationReport& report) {
  // The id is known only after after() returns, so the callback shares a slot that is filled in
  // later.
  const auto id = std::make_shared<TimerId>();
  *id = loop_.after(0, [this, id, report, listening = listening_] {
    queued_.erase(*id);
    // Queued under 1, a report is dropped if stop() has since made the number 2.
    if (listening != listening_ || !listener_) return;
    // A copy, because the listener may call start() or stop(), which replace listener_ while it
    // runs.
    const Listener listener = listener_;
    listener(report);
  });
  queued_.insert(*id);
}

}  // namespace qmv::engine
