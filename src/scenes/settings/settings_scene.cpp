#include "scenes/settings/settings_scene.h"

#include <algorithm>

#include "app/app.h"
#include "app/scene_names.h"
#include "app/scroll_note.h"
#include "app/text_size_setting.h"
#include "app/update_check.h"
#include "engine/accessibility.h"
#include "engine/display_object.h"
#include "engine/graphics.h"
#include "engine/platform.h"
#include "engine/shapes.h"
#include "engine/text.h"
#include "engine/text_scale.h"
#include "scenes/settings/settings_texts.h"

namespace qmv::scenes {
namespace {

// Sizes at the plain text size; each but the side margin grows with the reader's text size.
constexpr double kSideMargin = 16;
constexpr double kRowHeight = 48;
constexpr double kRowPadding = 8;
constexpr double kSectionGap = 28;
constexpr double kSectionTitleHeight = 28;
constexpr double kSectionTitleFoot = 6;
constexpr double kCheckWidth = 28;
constexpr double kTitleFontSize = 18;
constexpr double kSmallestTitleFontSize = 12;
constexpr double kRowFontSize = 17;
constexpr double kSectionFontSize = 13;
const engine::Color kBackground = engine::Color::rgb255(240, 240, 244);
const engine::Color kTopBar = engine::Color::rgb255(228, 228, 232);
const engine::Color kBackInk = engine::colors::systemBlue;
const engine::Color kSectionInk = engine::Color::rgb255(100, 100, 108);
const engine::Color kRowLine = engine::Color::rgb255(218, 218, 224);
const engine::Color kCheckInk = engine::colors::systemBlue;
const engine::Color kSignOutInk = engine::colors::warningRed;

double barHeight(const engine::Stage& stage) {
  return std::max(stage.contentHeight() / 16, engine::kFingerSize) * stage.textScale();
}

}  // namespace

const char* const SettingsScene::kLanguageChoices[3] = {"english", "spanish", app::kBothLanguages};

SettingsScene::SettingsScene(app::App& app, KeptPlace& place) : app_(app), place_(place) {}

// The table's group lives in the view: the table goes before the view's children do.
SettingsScene::~SettingsScene() { table_.reset(); }

void SettingsScene::create(engine::Group& view, const std::any& /*params*/) {
  view_ = &view;
  const auto& stage = app_.platform().stage();
  engine::Rect* background = view.newRect(0, 0, stage.contentWidth(), stage.contentHeight());
  background->setAnchor(0, 0);
  background->setFillColor(kBackground);
  // Its top and height follow the top bar, which draw() lays out.
  engine::TableViewOptions options;
  options.width = stage.contentWidth();
  options.height = stage.contentHeight();
  options.noLines = true;
  options.scrollHint = true;
  options.backgroundColor = kBackground;
  options.onRowRender = [this](const engine::RowRenderEvent& event) { renderRow(event); };
  options.onRowTouch = [this](const engine::RowTouchEvent& event) {
    if (event.phase != engine::RowTouchPhase::Release || event.index >= rows_.size()) return;
    // A choice draws the rows anew, this one's handler with them.
    const auto onTap = rows_[event.index].onTap;
    if (onTap) onTap();
  };
  table_ = std::make_unique<engine::TableView>(view, app_.platform().transitions(), options);
  topBar_ = view.newGroup();
}

void SettingsScene::show(engine::ScenePhase phase, engine::Group& /*view*/,
                         const std::any& /*params*/) {
  if (phase == engine::ScenePhase::Will) {
    draw();
    return;
  }
  // Nothing here waits for the backend: what the list was loading goes on without taking the
  // fingers off this screen.
  app_.platform().activity().setOn(false);
}

void SettingsScene::draw() {
  language_ = app_.profiles().view().language;
  topBar_->removeAll();
  const double top = drawTopBar(*topBar_);
  table_->view().setY(top);
  table_->setHeight(app_.platform().stage().contentHeight() - top);

  const double offset = table_->scrollOffset();
  rows_ = rows();
  table_->beginUpdates();
  table_->deleteAllRows();
  for (const Row& row : rows_) {
    engine::RowOptions options;
    options.height = heightOf(row);
    const bool white =
        row.kind == RowKind::Choice || row.kind == RowKind::Line || row.kind == RowKind::Button;
    options.rowColor = white ? engine::colors::white : engine::colors::transparent;
    table_->insertRow(options);
  }
  if (place_.sizeRowOnScreen) {
    restorePlace(*place_.sizeRowOnScreen);
    place_.sizeRowOnScreen.reset();
  } else {
    table_->scrollTo(offset);
  }
  table_->endUpdates();
  table_->view().accessible().description =
      table_->maxScrollOffset() > 0 ? app::scrollNote(language_) : "";
}

double SettingsScene::drawTopBar(engine::Group& view) {
  const auto& stage = app_.platform().stage();
  const double scale = stage.textScale();
  const double statusBar = stage.profile().safeTop;
  const double height = barHeight(stage);
  engine::Rect* bar = view.newRect(0, 0, stage.contentWidth(), statusBar + height);
  bar->setAnchor(0, 0);
  bar->setFillColor(kTopBar);

  engine::TextOptions back;
  back.text = backLabel(language_);
  back.style.fontSize = height * 0.4;
  back.color = kBackInk;
  engine::Text* backButton = view.newText(back);
  backButton->setAnchor(0, 0.5);
  backButton->setPosition(12, statusBar + height / 2);
  backButton->setTapListener([this](const engine::TapEvent&) {
    goBack();
    return true;
  });

  // Centred between the back button and as much room on the other side, smaller where the title
  // in both languages needs it; at the larger text sizes, where even that is too little, on a
  // line of its own under the back button.
  auto& graphics = stage.graphics();
  const double side = 12 + graphics.measureText(backButton->text(), back.style, 0).width + 8;
  const double room = stage.contentWidth() - 2 * side;
  engine::TextOptions title;
  title.text = settingsTitle(language_);
  title.style = {kTitleFontSize * scale, true, engine::TextAlign::Center};
  while (title.style.fontSize > kSmallestTitleFontSize * scale &&
         graphics.measureText(title.text, title.style, 0).width > room) {
    title.style.fontSize -= 1;
  }
  if (graphics.measureText(title.text, title.style, 0).width <= room) {
    engine::Text* shown = view.newText(title);
    shown->setPosition(stage.contentWidth() / 2, statusBar + height / 2);
    return statusBar + height;
  }
  title.style.fontSize = kTitleFontSize * scale;
  title.width = stage.contentWidth() - 2 * kSideMargin;
  const double lines = graphics.measureText(title.text, title.style, title.width).height;
  const double bottom = statusBar + height + lines + kRowPadding * scale;
  bar->setSize(stage.contentWidth(), bottom);
  engine::Text* shown = view.newText(title);
  shown->setPosition(stage.contentWidth() / 2, statusBar + height + lines / 2);
  return bottom;
}

std::vector<SettingsScene::Row> SettingsScene::rows() {
  const double scale = app_.platform().stage().textScale();
  const double rowFont = kRowFontSize * scale;
  std::vector<Row> rows;
  const auto add = [&rows](RowKind kind, std::string label, double fontSize) -> Row& {
    Row& row = rows.emplace_back();
    row.kind = kind;
    row.label = std::move(label);
    row.fontSize = fontSize;
    return row;
  };
  const double sectionFont = kSectionFontSize * scale;

  add(RowKind::SectionTitle, languageSectionTitle(language_), sectionFont);
  const std::string chosenLanguage = app_.profiles().view().langPreference;
  for (const char* choice : kLanguageChoices) {
    Row& row = add(RowKind::Choice, languageRowLabel(choice), rowFont);
    row.checked = !chosenLanguage.empty() && core::languageOf(choice) == language_;
    row.onTap = [this, choice] { chooseLanguage(choice); };
  }

  add(RowKind::SectionTitle, app::textSizeTitle(language_), sectionFont);
  const int chosenSize = app_.textSize().step();
  for (const int percent : engine::kTextSizeSteps) {
    // Each step's row shows its own size, so the reader sees what a choice looks like.
    Row& row = add(RowKind::Choice, app::textSizeStepLabel(percent),
                   kRowFontSize * engine::textScaleOf(percent));
    row.checked = percent == chosenSize;
    row.textSize = percent;
    row.onTap = [this, percent] { chooseTextSize(percent); };
  }

  add(RowKind::SectionTitle, aboutSectionTitle(language_), sectionFont);
  add(RowKind::Line, versionLine(language_), rowFont);
  add(RowKind::Gap, "", 0);
  Row& signOut = add(RowKind::Button, signOutLabel(language_), rowFont);
  signOut.ink = kSignOutInk;
  signOut.onTap = [this] { askToSignOut(); };
  return rows;
}

double SettingsScene::textWidth(const Row& row) const {
  const auto& stage = app_.platform().stage();
  const double check = row.kind == RowKind::Choice ? kCheckWidth * stage.textScale() : 0;
  return stage.contentWidth() - 2 * kSideMargin - check;
}

double SettingsScene::heightOf(const Row& row) const {
  const auto& stage = app_.platform().stage();
  const double scale = stage.textScale();
  if (row.kind == RowKind::Gap) return kSectionGap * scale;
  const engine::TextStyle style{row.fontSize, row.kind == RowKind::SectionTitle,
                                engine::TextAlign::Left};
  const double lines = stage.graphics().measureText(row.label, style, textWidth(row)).height;
  if (row.kind == RowKind::SectionTitle) {
    return kSectionGap * scale +
           std::max(kSectionTitleHeight * scale, lines + kSectionTitleFoot * scale);
  }
  return std::max(kRowHeight * scale, lines + 2 * kRowPadding * scale);
}

void SettingsScene::renderRow(const engine::RowRenderEvent& event) {
  const Row& row = rows_.at(event.index);
  engine::Group& group = event.row;
  const double scale = group.stage().textScale();
  if (row.kind == RowKind::Gap) {
    group.accessible().role = engine::AccessibleRole::None;
    return;
  }
  engine::TextOptions options;
  options.text = row.label;
  options.width = textWidth(row);
  options.style = {
      row.fontSize, row.kind == RowKind::SectionTitle,
      row.kind == RowKind::Button ? engine::TextAlign::Center : engine::TextAlign::Left};
  options.color = row.kind == RowKind::SectionTitle ? kSectionInk : row.ink;
  engine::Text& text = *group.newText(options);
  if (row.kind == RowKind::SectionTitle) {
    // The title stands on the rows it names, the gap above it.
    text.setAnchor(0, 1);
    text.setPosition(kSideMargin, event.height - kSectionTitleFoot * scale);
  } else {
    text.setAnchor(0, 0.5);
    text.setPosition(kSideMargin, event.height / 2);
  }
  // Titles and the version are texts of their own for a reader, not items of a list.
  if (row.kind == RowKind::SectionTitle || row.kind == RowKind::Line) {
    group.accessible().role = engine::AccessibleRole::None;
    return;
  }

  engine::Rect* line = group.newRect(kSideMargin, event.height - 1, event.width - kSideMargin, 1);
  line->setAnchor(0, 0);
  line->setFillColor(kRowLine);
  auto& spoken = group.accessible();
  spoken.name = row.label;
  if (row.kind == RowKind::Button) {
    spoken.role = engine::AccessibleRole::Button;
    return;
  }
  if (row.checked) {
    engine::TextOptions check;
    check.text = "✓";
    check.style = {kRowFontSize * scale, false, engine::TextAlign::Right};
    check.color = kCheckInk;
    engine::Text& mark = *group.newText(check);
    mark.setAnchor(1, 0.5);
    mark.setPosition(event.width - kSideMargin, event.height / 2);
  }
  spoken.role = engine::AccessibleRole::CheckBox;
  spoken.checked = row.checked;
}

std::optional<std::size_t> SettingsScene::chosenSizeRow() const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].textSize != 0 && rows_[i].checked) return i;
  }
  return std::nullopt;
}

double SettingsScene::rowTop(std::size_t index) const {
  double top = 0;
  for (std::size_t i = 0; i < index; ++i) top += table_->rowHeight(i);
  return top;
}

void SettingsScene::restorePlace(double onScreen) {
  const auto chosen = chosenSizeRow();
  if (!chosen) return;
  const double top = rowTop(*chosen);
  const double bottom = top + table_->rowHeight(*chosen);
  // Whole in view: its foot above the table's, and its top over all.
  const double inTable = onScreen - table_->view().y();
  const double offset = std::max(std::min(top - inTable, top), bottom - table_->height());
  table_->scrollTo(std::min(offset, top));
}

void SettingsScene::chooseLanguage(const std::string& langPreference) {
  app_.updateCheck().chooseLanguage(langPreference);
  draw();
}

void SettingsScene::chooseTextSize(int percent) {
  // The setting builds the screens anew on the next turn when the size changes; the new screen
  // finds the row where it stood.
  if (app_.platform().stage().textSize() != percent) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].textSize == percent) {
        place_.sizeRowOnScreen = table_->view().y() + rowTop(i) - table_->scrollOffset();
      }
    }
  }
  app_.textSize().set(percent);
}

void SettingsScene::askToSignOut() {
  if (app_.signOut().underWay()) return;
  // As the app's other questions: NO first, then yes.
  app_.platform().alerts().show(signOutLabel(language_), signOutQuestion(language_),
                                {"NO", yesLabel(language_)},
                                lifetime_.bind([this](const engine::AlertResult& result) {
                                  if (!result.dismissed && result.index == 1) {
                                    app_.signOut().signOut();
                                  }
                                }));
}

void SettingsScene::goBack() {
  app_.platform().scenes().gotoScene(app::scene::kMessages, {engine::SceneEffect::None, 0, {}});
}

}  // namespace qmv::scenes
