#include "scenes/shorthand_messages/shorthand_messages_scene.h"

#include "app/app.h"
#include "app/scene_names.h"
#include "core/language.h"
#include "engine/events.h"
#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/stage.h"
#include "scenes/apps_button/apps_button.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

std::shared_ptr<LoadedMessage> loadedBroadcast(const app::Broadcast& broadcast,
                                               engine::Graphics& graphics, double pixelRatio,
                                               core::Language language) {
  auto loaded = std::make_shared<LoadedMessage>();
  loaded->record = broadcast.message;
  if (!broadcast.imageFile.empty()) {
    if (const auto size = graphics.imageSize(broadcast.imageFile)) {
      loaded->imageFile = broadcast.imageFile;
      loaded->imageWidth = size->width / pixelRatio;
      loaded->imageHeight = size->height / pixelRatio;
    }
  }
  if (broadcast.imageFailed) {
    loaded->imageMissing = true;
    const std::string note =
        core::localized(language, "(The picture could not be loaded.)",
                        "(No se pudo cargar la imagen.)", core::Joiner::Message);
    std::string& text = loaded->record.text;
    text = text.empty() ? note : text + "\n" + note;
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
  broadcasts_ = opened->broadcasts;
  return &opened->conversation;
}

void ShorthandMessagesScene::fillTable(const app::BubbleMessagesParams& /*params*/) {
  if (prevView_.empty()) prevView_ = app::scene::kMenu;
  const auto& profile = app_.platform().profile();
  const core::Language language = app_.profiles().view().language;
  for (const auto& broadcast : broadcasts_) {
    messages_.push_back(loadedBroadcast(broadcast, app_.platform().stage().graphics(),
                                        profile.pixelRatio, language));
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
