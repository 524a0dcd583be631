#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backend/message_record.h"
#include "backend/records/visit_answer.h"

namespace qmv::scenes {

// What one drawing of an answer row fixes for every press on it: who answers (`parentID`), for
// which patient (`pid`: the message's, else the viewer's first, else none), the visit's date
// (`VDate`: the message's `MDate`) and the moment of the drawing. A press adds `confirmed`; the
// survey records start from the same fields.
backend::visit_answer::Covid19SigConfirmation answerRecord(const backend::message::Message& message,
                                                           long long viewerId,
                                                           const std::vector<long long>& pids,
                                                           std::int64_t drawnAtMs,
                                                           double currentUpdate);

// The time of appointment k (from 1): the k-th piece of `apptTime` cut at " and "; "" when the
// message names no such time.
std::string appointmentTime(const backend::message::Message& message, int k);

// The `SatApptConfirmation` of a confirmed appointment k of several.
backend::visit_answer::SatApptConfirmation satApptConfirmation(
    const backend::visit_answer::Covid19SigConfirmation& answerRecord,
    const backend::message::Message& message, int k);

// The linked message's answers as a drawing first finds them: the message's own `answerArray`
// when it has entries, else eight appointments not answered (-1).
std::vector<long long> startingAnswerArray(const backend::message::Message& message);
// Entry k (from 1) set to declined (0); an array too short for k grows with -1.
void markDeclined(std::vector<long long>& answers, int k);

}  // namespace qmv::scenes
