#pragma once

#include <cstdint>
#include <string>

#include "app/outbox_store.h"

namespace qmv::backend::status_update {
class TextConvoRecords;
}

namespace qmv::app {

// UTC as "%Y-%m-%d %H:%M" with a zero only before a one-digit month or day: 5 March 2024,
// 09:05 UTC is "2024-03-05 9:5".
std::string utcDatePosted(std::int64_t epochMs);

// Writes a stored text's day transcript to `QVStatusUpdate`, one record per patient: each record
// of the patient, the day and the conversation is updated, and one is created when there is
// none. A failed lookup writes nothing for its patient.
void saveQVStatusUpdate(backend::status_update::TextConvoRecords& records,
                        const TextTranscript& transcript, std::int64_t nowMs, double currentUpdate);

}  // namespace qmv::app
