/*
 * Holds one fixed table that ties message labels to their display headers and kinds, built on the
 * first call and shared by later ones.
 */
#include "backend/message_kinds.h"

namespace qmv::backend::message {

const std::vector<KindLabel>& kindLabels() {
  // Order matters: "Survey Question/Pregunta de encuesta:" ends with the whole Spanish label, so
  // trying "Pregunta de encuesta:" first would match inside it and leave "Survey Question/"
  // behind. The views point at string literals, which live as long as the program.
  static const std::vector<KindLabel> labels = {
      {"Appointment Reminder/Recordatorio de Cita:", "Appointment Reminder/\nRecordatorio de Cita:",
       LabelKind::Appointment},
      {"Appointment Reminder:", "Appointment Reminder:", LabelKind::Appointment},
      {"Recordatorio de Cita:", "Recordatorio de Cita:", LabelKind::Appointment},
      {"Survey Question/Pregunta de encuesta:", "Survey Question/\nPregunta de encuesta:",
       LabelKind::Survey},
      {"Pregunta de encuesta:", "Pregunta de encuesta:", LabelKind::Survey},
      {"Survey Question:", "Survey Question:", LabelKind::Survey},
      {"Visit Confirmation/Confirmación de Visita:", "Visit Confirmation/\nConfirmación de Visita:",
       LabelKind::Visit},
      {"Confirmación de Visita:", "Confirmación de Visita:", LabelKind::Visit},
      {"Visit Confirmation:", "Visit Confirmation:", LabelKind::Visit},
      {"Visit Confirmation/Confirmación de Firma:", "Visit Confirmation/\nConfirmación de Firma:",
       LabelKind::Visit},
      {"Confirmación de Firma:", "Confirmación de Firma:", LabelKind::Visit},
  };
  return labels;
}

}  // namespace qmv::backend::message
