/*
 * Holds the promotion panel's two fixed texts, the paragraph and the store button's label, each
 * picked by one comparison of the language with Spanish.
 */
#include "scenes/messages/promotion_text.h"

namespace qmv::scenes {

std::string promotionParagraph(core::Language language) {
  if (language == core::Language::Spanish) {
    // The adjacent literals join into one string with nothing between them, so each piece but the
    // last must end in its own space.
    return "Drovik convierte los ejercicios de terapia de su hijo en juegos cortos y alegres "
           "para jugar juntos en casa. Cada juego sigue las metas de su terapeuta: cada minuto "
           "desarrolla el habla, el movimiento o la atención. Elija la edad y las actividades "
           "favoritas de su hijo, escoja el juego del día y jueguen diez minutos. Las estrellas "
           "premian cada sesión y una página de progreso muestra cómo mejora su hijo semana a "
           "semana. Descargue Drovik hoy y haga de la práctica un momento que toda la familia "
           "disfrute.";
  }
  return "Drovik turns the exercises your child practices in therapy into short, cheerful games "
         "to play together at home. Each game follows your therapist's goals, so every minute of "
         "play builds speech, movement or attention. Choose your child's age and favorite "
         "activities, then pick the game of the day and play for ten minutes. Stars reward every "
         "session, and a progress page shows how your child improves week by week. Download "
         "Drovik today and make practice time something the whole family enjoys.";
}

// The panel sizes its button by the taller of both labels, so a wording that wraps to more lines
// can leave less room for the paragraph.
std::string storeButtonLabel(core::Language language) {
  return language == core::Language::Spanish ? "Ver en la Tienda" : "View in App Store";
}

}  // namespace qmv::scenes
