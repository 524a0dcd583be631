#include "scenes/shorthand_messages/shorthand_messages_scene.h"

#include "app/app.h"
#include "app/scene_names.h"
#include "core/language.h"
#include "core/record_fields.h"
#include "engine/events.h"
#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/stage.h"
#include "scenes/apps_button/apps_button.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;

// A broadcast as the check handed it over: its picture already downloaded, or marked missing.
std::shared_ptr<LoadedMessage> loadedBroadcast(const json& record, engine::Graphics& graphics,
                                               double pixelRatio, core::Language language) {
  auto loaded = std::make_shared<LoadedMessage>();
  loaded->record = record;
  const auto image = record.find("image");
  if (image != record.end() && image->is_object()) {
    const std::string file = core::readText(*image, "file");
    if (const auto size = graphics.imageSize(file)) {
      loaded->imageFile = file;
      loaded->imageWidth = size->width / pixelRatio;
      loaded->imageHeight = size->height / pixelRatio;
    }
  }
  if (core::readFlag(record, "imageFailed")) {
    loaded->imageMissing = true;
    const std::string note =
        core::localized(language, "(The picture could not be loaded.)",
                        "(No se pudo cargar la imagen.)", core::Joiner::Message);
    const std::string text = core::readText(record, "text");
    loaded->record["text"] = text.empty() ? note : text + "\n" + note;
  }
  return loaded;
}

}  // namespace

ShorthandMessagesScene::ShorthandMessagesScene(app::App& app)
    : ConversationView(app, true),
      systemEvents_(app.lifecycle().onSystem([this](engine::SystemEvent e) { onSystemSHM(e); })) {}

ShorthandMessagesScene::~ShorthandMessagesScene() = default;

void ShorthandMessagesScene::create(engine::Group& view, const std::any& params) {
  ConversationView::create(view, params);
  input_->setReadOnly(true);
  appsButton_ = &newAppsButton(app_, view);
}

const app::BubbleMessagesParams* ShorthandMessagesScene::conversationParams(
    const std::any& params) {
  const auto* opened = std::any_cast<app::ShorthandMessagesParams>(&params);
  if (!opened) return nullptr;
  prevView_ = opened->prevView.empty() ? app::scene::kMenu : opened->prevView;
  return &opened->conversation;
}

void ShorthandMessagesScene::fillTable(const app::BubbleMessagesParams& params) {
  if (prevView_.empty()) prevView_ = app::scene::kMenu;
  const auto& profile = app_.platform().profile();
  const core::Language language = app_.profiles().view().language;
  for (const auto& record : params.unreadMsgsToPass) {
    if (!record.is_object()) continue;
    messages_.push_back(
        loadedBroadcast(record, app_.platform().stage().graphics(), profile.pixelRatio, language));
  }
  sortAndInsertRows();
}

void ShorthandMessagesScene::afterShown() {
  input_->setReadOnly(true);
  appsButton_->toFront();
}

void ShorthandMessagesScene::goBack() {
  app_.platform().scenes().gotoScene(prevView_, {engine::SceneEffect::None, 500, {}});
}

void ShorthandMessagesScene::onSystemSHM(engine::SystemEvent event) {
  if (event == engine::SystemEvent::Suspend && showingScene_) goBack();
}

}  // namespace qmv::scenes
