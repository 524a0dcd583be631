#pragma once

#include <cstddef>
#include <string>

#include "core/language.h"

namespace qmv::scenes {

// What a screen reader hears of a message row: who wrote it, when, then what it says, as
// "Lucía Ramírez, 3/5/24, 9:07 AM: Hello". `header` is the row's bold header (the time and any
// kind label, padded with line breaks to place it over the body).
std::string spokenMessage(const std::string& sender, const std::string& header,
                          const std::string& body);

// Who wrote a row, as a reader hears it: the partner by name, the viewer as "You".
std::string spokenSender(bool own, const std::string& partnerName, core::Language language);

// The appointment an answer button answers: on a row of several, the index-th time of
// `apptTime` (joined by " and "); on a single row all of it; the row's own time when the record
// names none (a visit's confirmation).
std::string answeredAppointment(const std::string& apptTime, std::size_t index, bool several,
                                const std::string& rowTime);

// A button's label with what it answers: "Confirm, Monday 3/9 4:00 PM".
std::string spokenAnswer(const std::string& label, const std::string& answers);

}  // namespace qmv::scenes
