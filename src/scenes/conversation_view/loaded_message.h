#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/outbox_store.h"
#include "backend/message_record.h"

namespace qmv::scenes {

// How a text of the viewer's fares: waiting in the outbox while the backend cannot be reached,
// sending until the backend answers, then delivered or, refused, not; delivered, it counts as
// read once the partner's phone has marked it so.
enum class Delivery { Waiting, Sending, NotDelivered, Delivered, Read };

// One row of a conversation: the `Message` as the backend sent it (or as the app wrote it), and
// what the app keeps beside it and never writes back.
struct LoadedMessage {
  backend::message::Message record{};
  // The downloaded image (a signature), once its download has arrived.
  std::string imageFile;
  double imageWidth = 0;
  double imageHeight = 0;
  // The height of the row's measured text, kept so that laying the rows out again after a late
  // image never measures a text twice.
  std::optional<double> textHeight;
  // Measured with it: the room for answer buttons that stack below the text.
  double answerRoom = 0;
  // Whether the row was laid out with the image's room; a row without it draws no image.
  bool rowHoldsImage = false;
  // How far down the shown text each appointment of several ends, measured at the first drawing.
  std::vector<double> appointmentEnds;
  // A text the viewer wrote on this phone: how its sending fares (never Read: that only a loaded
  // record tells), and the text as the outbox keeps it, under the outbox's id while it is there.
  struct Sent {
    Delivery state = Delivery::Sending;
    app::OutboxText outgoing;
  };
  std::optional<Sent> sent;
  // A broadcast whose picture could not be loaded: it stays unread, so the next broadcast check
  // brings it, and tries its picture, again.
  bool imageMissing = false;

  bool hasDownloadedImage() const { return !imageFile.empty(); }
  bool waiting() const { return sent && sent->state == Delivery::Waiting; }
  bool sending() const { return sent && sent->state == Delivery::Sending; }
  bool notDelivered() const { return sent && sent->state == Delivery::NotDelivered; }
};

}  // namespace qmv::scenes
