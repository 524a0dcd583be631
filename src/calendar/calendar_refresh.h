#pragma once

#include "backend/records/backup_visit.h"
#include "backend/records/patient_cal_day.h"
#include "backend/rest_client.h"
#include "core/profile_store.h"
#include "engine/loop.h"

namespace qmv::calendar {

// Keeps the profile's calendar cache (`preemptives`, `ptCalDays`, `holidays`) in line with the
// backend, so the signature screen can plan a holiday without a query of its own. Every sign-in
// answer starts a refresh; the two queries run one after the other, and each answer reloads the
// profile right before changing it, so fields that other screens wrote meanwhile survive. A
// failed query keeps the last good content.
class CalendarRefresh {
 public:
  CalendarRefresh(backend::RestClient& rest, core::ProfileStore& profiles, engine::Loop& loop);

  // Reads the pre-emptive visits, then the make-up calendar days, into the profile.
  void getPreemptivesAndPtCalDays();

 private:
  void backupVisitCallback(const backend::Found<backend::backup_visit::BackupVisit>& found);
  void ptCalDayCallback(const backend::Found<backend::patient_cal_day::PatientCalDay>& found);

  backend::RestClient& rest_;
  core::ProfileStore& profiles_;
  engine::Loop& loop_;
};

}  // namespace qmv::calendar
