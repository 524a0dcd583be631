/*
 * Supplies the wording of the answer rows for each language setting. Most functions list a text's
 * three forms and let in() pick one. The switches leave their last case to the return below them,
 * so a string comes back on every path.
 */
#include "scenes/conversation_view/answer_texts.h"

namespace qmv::scenes {

namespace {

// Filled by position in the order both, Spanish, English: two texts swapped in a list would
// compile and show in the wrong language.
struct Forms {
  const char* both;
  const char* spanish;
  const char* english;
};

// Both leaves the switch for the final return, which also serves a value outside the enum.
std::string in(core::Language language, const Forms& forms) {
  switch (language) {
    case core::Language::Spanish:
      return forms.spanish;
    case core::Language::English:
      return forms.english;
    case core::Language::Both:
      break;
  }
  return forms.both;
}

}  // namespace

// Only the single-language forms depend on `appointment`; under Both the label is the same for a
// visit and an appointment.
std::string confirmButtonText(core::Language language, bool appointment) {
  return appointment ? in(language, {"Confirm/Aceptar", "Aceptar", "Confirm"})
                     : in(language, {"Confirm/Aceptar", "Aceptar/Registrar", "Confirm/Register"});
}

std::string declineButtonText(core::Language language) {
  return in(language, {"Decline/Rechazar", "Rechazar", "Decline"});
}

std::string confirmedLabelText(core::Language language) {
  return in(language, {"CONFIRMED/ACEPTADO", "ACEPTADO", "CONFIRMED"});
}

std::string declinedLabelText(core::Language language) {
  return in(language, {"DECLINED/RECHAZADO", "RECHAZADO", "DECLINED"});
}

std::string confirmAlertText(core::Language language, ConfirmQuestion question) {
  switch (question) {
    case ConfirmQuestion::Appointment:
      return in(language, {"Confirm the appointment?\n¿Aceptar la cita?", "¿Aceptar la cita?",
                           "Confirm the appointment"});
    case ConfirmQuestion::Visit:
      return in(language, {"Confirm this visit and register the signature?\n¿Aceptar esta visita "
                           "y registrar la firma?",
                           "¿Aceptar esta visita y registrar la firma?",
                           "Confirm this visit and register the signature?"});
    case ConfirmQuestion::OneOfSeveral:
      break;
  }
  return in(language, {"Confirm the appointment\n¿Aceptar la cita?", "¿Aceptar la cita?",
                       "Confirm the appointment?"});
}

std::string declineAlertText(core::Language language) {
  return in(language, {"Decline this visit?\n¿Rechazar esta visita?", "¿Rechazar esta visita?",
                       "Decline this visit?"});
}

std::string yesButtonText(core::Language language) { return in(language, {"Yes/Sí", "Sí", "Yes"}); }

// Here the two languages say the same, so core::localized() builds the text from them. It takes
// English before Spanish, the reverse of Forms.
std::string answerNotRecordedText(core::Language language) {
  return core::localized(language, "Your answer was not recorded. Please answer again.",
                         "Su respuesta no se registró. Por favor, responda otra vez.",
                         core::Joiner::Message);
}

std::string surveyButtonText(core::Language language, SurveyAnswer answer) {
  switch (answer) {
    case SurveyAnswer::Yes:
      return in(language, {"YES/Sí", "Sí", "YES"});
    // "NO" reads the same in both languages, and "N/A" below is likewise used for every setting,
    // so neither looks at `language`.
    case SurveyAnswer::No:
      return "NO";
    case SurveyAnswer::NotApplicable:
      break;
  }
  return "N/A";
}

}  // namespace qmv::scenes
