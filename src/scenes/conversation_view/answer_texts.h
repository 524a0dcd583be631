#pragma once

#include <string>

#include "core/language.h"

namespace qmv::scenes {

// The wording of the answer rows. The practice words some texts differently in each form (the
// Spanish visit button names the signature, the English one of a single appointment asks no
// question), so each text is written out in its three forms rather than joined from two.

// Confirm on a row about an appointment (the message has `apptTime`, or holds several), or on a
// visit confirmation, which also registers the signature.
std::string confirmButtonText(core::Language language, bool appointment);
std::string declineButtonText(core::Language language);
std::string confirmedLabelText(core::Language language);
std::string declinedLabelText(core::Language language);

enum class ConfirmQuestion { Appointment, Visit, OneOfSeveral };
std::string confirmAlertText(core::Language language, ConfirmQuestion question);
std::string declineAlertText(core::Language language);
// The alerts' buttons: "NO" first, then the one that answers yes.
inline constexpr const char* kNoButtonText = "NO";
std::string yesButtonText(core::Language language);

// Told when the backend did not store an answer: the row keeps its buttons.
std::string answerNotRecordedText(core::Language language);

enum class SurveyAnswer { Yes, No, NotApplicable };
std::string surveyButtonText(core::Language language, SurveyAnswer answer);
inline constexpr const char* kAnsweredLabelText = "Answered/Contestado";

}  // namespace qmv::scenes
