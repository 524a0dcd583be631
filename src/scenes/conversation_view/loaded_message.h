#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qmv::scenes {

// One row of a conversation: the `Message` as the backend sent it (or as the app wrote it), and
// what the app keeps beside it and never writes back.
struct LoadedMessage {
  nlohmann::json record;
  // The downloaded image (a signature), once its download has arrived.
  std::string imageFile;
  double imageWidth = 0;
  double imageHeight = 0;
  // The height of the row's measured text, kept so that laying the rows out again after a late
  // image never measures a text twice.
  std::optional<double> textHeight;
  // Whether the row was laid out with the image's room; a row without it draws no image.
  bool rowHoldsImage = false;
  // How far down the shown text each appointment of several ends, measured at the first drawing.
  std::vector<double> appointmentEnds;
  // A text of the viewer's whose `Message` the backend did not store.
  bool notDelivered = false;
  // A text of the viewer's whose `Message` the backend has not answered yet.
  bool sending = false;
  // The `Message` the first sending of a text of the viewer's wrote. A sending again writes the
  // very same fields, so that it can ask whether the backend stored the first one after all.
  nlohmann::json sentFields;
  // A broadcast whose picture could not be loaded: it stays unread, so the next broadcast check
  // brings it, and tries its picture, again.
  bool imageMissing = false;

  bool hasDownloadedImage() const { return !imageFile.empty(); }
};

}  // namespace qmv::scenes
