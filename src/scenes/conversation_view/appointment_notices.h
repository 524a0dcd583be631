#pragma once

#include <cstdint>
#include <string>

#include "backend/message_record.h"

namespace qmv::backend {
class RestClient;
}

namespace qmv::scenes {

// The push that tells the therapist `fromTID` of an answer to an appointment at `time`.
void sendApptPush(backend::RestClient& rest, long long therapistID, const std::string& time,
                  bool confirmed);

// The office's notice to the therapist, "Appointment for <patient> on <time> has been confirmed"
// (or declined), as a `Message` from the office stamped with the time the row was drawn; its
// `Message1` copy follows once the backend has stored it. It sends no push of its own.
backend::message::NewText officeNotice(long long therapistID, const std::string& patientName,
                                       const std::string& time, bool confirmed,
                                       const std::string& drawnDateTime, std::int64_t nowMs,
                                       double currentUpdate);
void sendApptMessage(backend::RestClient& rest, const backend::message::NewText& notice);

// Both notices of one answer to a reminder's appointment at `time`: no push for a Saturday
// reminder, the office notice always. A reminder that names no therapist tells nobody.
void sendAppointmentNotices(backend::RestClient& rest, const backend::message::Message& message,
                            const std::string& time, bool confirmed,
                            const std::string& drawnDateTime, std::int64_t nowMs,
                            double currentUpdate);

}  // namespace qmv::scenes
