/*
 * Holds the survey's wording as two fixed lists that are linked only by position. Entry p of one
 * list is the translation of entry p of the other, found at index p - 1, and the number of entries
 * sets the size of an answer record. Each list has 34 entries, of which 28 end in the text-message
 * marker; entries 1, 2, 3, 12, 20 and 34 do not. Adding, removing or moving a question therefore
 * means changing both lists alike and renumbering the markers that follow.
 */
#include "calendar/survey_questions.h"

namespace qmv::calendar {

// Questions 1 to 29 ask about the care itself, 30 and later about what it changed for the child:
// the survey records tell the two groups apart by the question's number.
const std::vector<std::string>& surveyQuestionsEnglish() {
  // The marker's number falls behind the position by the unmarked entries before it: position 4
  // carries 1, position 13 carries 9, position 21 carries 16 and position 30 carries 25. A new
  // question placed among the first 29 would also push one about the care across the boundary at
  // 30. Watch the commas: adjacent string literals are joined by the language, which lets question
  // 30 span two lines, but a comma lost between two entries would silently merge them and shift
  // every later position.
  static const std::vector<std::string> questions = {
      "Was it easy to schedule your child's first evaluation?",
      "Did the evaluation report explain your child's needs clearly?",
      "Were your child's therapy goals explained to you?",
      "Does your child's therapist arrive on time for sessions?-TamsornTextQuestion1",
      "Does the therapist explain what was worked on after each session?-TamsornTextQuestion2",
      "Do you receive home activities to practise with your child?-TamsornTextQuestion3",
      "Are the home activities easy to follow?-TamsornTextQuestion4",
      "Have you noticed progress in your child since therapy began?-TamsornTextQuestion5",
      "Does your child enjoy the therapy sessions?-TamsornTextQuestion6",
      "Is the therapist patient and kind with your child?-TamsornTextQuestion7",
      "Do you feel comfortable asking the therapist questions?-TamsornTextQuestion8",
      "Did you receive a copy of your child's plan of care?",
      "Are your questions answered within one business day?-TamsornTextQuestion9",
      "Is the office staff friendly and helpful?-TamsornTextQuestion10",
      "Are the appointment reminders helpful to you?-TamsornTextQuestion11",
      "Is it easy to reschedule a session when you need to?-TamsornTextQuestion12",
      "Are make-up sessions offered when a session is missed?-TamsornTextQuestion13",
      "Do you understand the practice's cancellation policy?-TamsornTextQuestion14",
      "Are therapy sessions held at a time that works for your family?-TamsornTextQuestion15",
      "Has your insurance coverage been explained to you?",
      "Is the billing information clear and easy to understand?-TamsornTextQuestion16",
      "Does the therapist involve you in setting your child's goals?-TamsornTextQuestion17",
      "Are you told how your child is doing at each progress review?-TamsornTextQuestion18",
      "Does the therapist work well with your child's school or daycare?-TamsornTextQuestion19",
      "Is the therapy space clean and safe for your child?-TamsornTextQuestion20",
      "Are the toys and materials right for your child's age?-TamsornTextQuestion21",
      "Do teletherapy sessions work well for your child?-TamsornTextQuestion22",
      "Is the messaging app easy for you to use?-TamsornTextQuestion23",
      "Would you like more tips for practising at home?-TamsornTextQuestion24",
      "Is your child more confident communicating or moving since starting "
      "therapy?-TamsornTextQuestion25",
      "Does your child use new skills at home or at school?-TamsornTextQuestion26",
      "Is your child's therapy meeting your expectations?-TamsornTextQuestion27",
      "Would you recommend our practice to other families?-TamsornTextQuestion28",
      "May we contact you about your answers?",
  };
  // The list is built on the first call and lives until the program ends, so callers may keep the
  // reference or pointers into its texts. It is const, so the positions cannot change while the
  // program runs.
  return questions;
}

const std::vector<std::string>& surveyQuestionsSpanish() {
  // The same order and the same marker numbers as the English list, entry by entry. Questions 19,
  // 26 and 30 are each written as two literals that form one entry, so counting source lines gives
  // a wrong position. The accented letters and the opening "¿" take more than one byte in UTF-8,
  // so the size of a text is not its number of characters; the marker is plain ASCII and can be
  // searched for as bytes.
  static const std::vector<std::string> questions = {
      "¿Fue fácil programar la primera evaluación de su hijo(a)?",
      "¿El informe de evaluación explicó claramente las necesidades de su hijo(a)?",
      "¿Le explicaron las metas de terapia de su hijo(a)?",
      "¿Llega a tiempo a las sesiones el terapeuta de su hijo(a)?-TamsornTextQuestion1",
      "¿Le explica el terapeuta lo que se trabajó después de cada sesión?-TamsornTextQuestion2",
      "¿Recibe actividades para practicar en casa con su hijo(a)?-TamsornTextQuestion3",
      "¿Son fáciles de seguir las actividades para la casa?-TamsornTextQuestion4",
      "¿Ha notado progreso en su hijo(a) desde que comenzó la terapia?-TamsornTextQuestion5",
      "¿Disfruta su hijo(a) las sesiones de terapia?-TamsornTextQuestion6",
      "¿Es el terapeuta paciente y amable con su hijo(a)?-TamsornTextQuestion7",
      "¿Se siente cómodo(a) al hacerle preguntas al terapeuta?-TamsornTextQuestion8",
      "¿Recibió una copia del plan de cuidado de su hijo(a)?",
      "¿Se responden sus preguntas en un día hábil?-TamsornTextQuestion9",
      "¿Es el personal de la oficina amable y servicial?-TamsornTextQuestion10",
      "¿Le son útiles los recordatorios de citas?-TamsornTextQuestion11",
      "¿Es fácil cambiar una sesión de fecha cuando lo necesita?-TamsornTextQuestion12",
      "¿Se ofrecen sesiones de reposición cuando se pierde una sesión?-TamsornTextQuestion13",
      "¿Entiende la política de cancelación de la práctica?-TamsornTextQuestion14",
      "¿Se realizan las sesiones de terapia a una hora que le conviene a su "
      "familia?-TamsornTextQuestion15",
      "¿Le han explicado la cobertura de su seguro?",
      "¿Es la información de facturación clara y fácil de entender?-TamsornTextQuestion16",
      "¿Lo(a) incluye el terapeuta al fijar las metas de su hijo(a)?-TamsornTextQuestion17",
      "¿Le informan cómo va su hijo(a) en cada revisión de progreso?-TamsornTextQuestion18",
      "¿Trabaja bien el terapeuta con la escuela o guardería de su hijo(a)?-TamsornTextQuestion19",
      "¿Es el espacio de terapia limpio y seguro para su hijo(a)?-TamsornTextQuestion20",
      "¿Son los juguetes y materiales adecuados para la edad de su "
      "hijo(a)?-TamsornTextQuestion21",
      "¿Funcionan bien las sesiones de teleterapia para su hijo(a)?-TamsornTextQuestion22",
      "¿Es fácil para usted usar la aplicación de mensajes?-TamsornTextQuestion23",
      "¿Le gustaría recibir más consejos para practicar en casa?-TamsornTextQuestion24",
      "¿Tiene su hijo(a) más confianza para comunicarse o moverse desde que comenzó la "
      "terapia?-TamsornTextQuestion25",
      "¿Usa su hijo(a) sus nuevas habilidades en casa o en la escuela?-TamsornTextQuestion26",
      "¿Cumple la terapia de su hijo(a) con sus expectativas?-TamsornTextQuestion27",
      "¿Recomendaría nuestra práctica a otras familias?-TamsornTextQuestion28",
      "¿Podemos comunicarnos con usted sobre sus respuestas?",
  };
  return questions;
}

// The English list alone sets the count. The Spanish list must keep the same length, or a position
// from 1 to 34 that is valid in one language would be missing in the other.
std::size_t surveyQuestionCount() { return surveyQuestionsEnglish().size(); }

}  // namespace qmv::calendar
