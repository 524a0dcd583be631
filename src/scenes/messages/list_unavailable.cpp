/*
 * Shows the alert for a conversation list that failed to load, with one button to close it and one
 * to try again.
 */
#include "scenes/messages/list_unavailable.h"

#include "engine/alerts.h"

namespace qmv::scenes {

// The returned id lets the caller ask whether this alert is still open, or cancel it once a new
// load has begun.
engine::AlertId tellListUnavailable(engine::Alerts& alerts, core::Language language,
                                    std::function<void()> retry) {
  using core::Joiner;
  using core::localized;
  return alerts.show(
      localized(language, "List not loaded", "Lista no cargada", Joiner::Label),
      localized(language,
                "Your conversations could not be loaded. They load again when you retry, "
                "return to the app or receive a message.",
                "No se pudieron cargar sus conversaciones. Se cargan de nuevo al "
                "reintentar, al volver a la aplicación o al recibir un mensaje.",
                Joiner::Message),
      {"OK", localized(language, "Retry", "Reintentar", Joiner::Label)},
      [retry = std::move(retry)](const engine::AlertResult& result) {
        // Index 1 is the second button, Retry. OK and a dismissal without a choice leave the list
        // as it is. `retry` is moved into this callback because the alert is answered after the
        // function has returned, and it must not be empty.
        if (!result.dismissed && result.index == 1) retry();
      });
}

}  // namespace qmv::scenes
