#include "ui/FoAblak.h"

#include "ui_FoAblak.h"

// ui
#include "ui/busy_cursor.h"
#include "ui/error_report.h"
#include "ui/expansion_progress.h"
#include "ui/file_dialogs.h"
#include "ui/macro_grid.h"
#include "ui/message_box.h"
#include "ui/teaching_aids.h"
#include "ui/window_file.h"

// engine
#include "engine/expansion_limit.h"
#include "engine/macro_expansion.h"

// Qt
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>

// std
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace makro {

TfmMakroFeld* fmMakroFeld = nullptr;

namespace {

std::unique_ptr<Ui::TfmMakroFeld> BuildForm(QWidget* window) {
  auto form = std::make_unique<Ui::TfmMakroFeld>();
  form->setupUi(window);
  return form;
}

// How long the window manager gets to take a closed dialog's frame away.
constexpr std::chrono::milliseconds kSettleTime{40};

// The definition skeleton "Makróséma" puts in front of the input.
constexpr std::string_view kSkeleton = "!!DEF!!\r\n \r\n!!ENDDEF!!\r\n";

// Draws `window` whole at once, and what the window manager uncovers of it
// in the moments after: the work that follows a dialog may take a while
// before it processes an event, and the closed dialog would stay drawn.
void RepaintNow(QWidget& window) {
  window.repaint();
  QEventLoop settle;
  QTimer::singleShot(kSettleTime, &settle, &QEventLoop::quit);
  settle.exec(QEventLoop::ExcludeUserInputEvents);
}

// Runs `dialog` for a file name, which it sets on a confirmed use. A
// cancelled one shows the same message for loading and saving alike.
bool ChooseFile(QWidget* window, QFileDialog& dialog, QStringView defaultExtension,
                QString& fileName) {
  if (RunFileDialog(dialog, defaultExtension, fileName)) {
    RepaintNow(*window);
    return true;
  }
  ShowMessage(window, QStringLiteral("A fájlmegnyitás sikertelen."));
  return false;
}

// Makes `label` the caption of `control` for screen readers too: its buddy,
// and the words it shows as the control's name ("Kifejtett  szöveg:" ->
// "Kifejtett szöveg").
void NameByLabel(QLabel& label, QWidget& control) {
  label.setBuddy(&control);
  QString name = label.text().simplified();
  if (name.endsWith(QLatin1Char(':')))
    name.chop(1);
  control.setAccessibleName(name);
}

}  // namespace

TfmMakroFeld::TfmMakroFeld(QWidget* parent)
    : QWidget(parent),
      form_(BuildForm(this)),
      bbVege(form_->bbVege),
      btKi(form_->btKi),
      btMakroSema(form_->btMakroSema),
      btFeldolg1(form_->btFeldolg1),
      btFeldolg2(form_->btFeldolg2),
      btBe(form_->btBe),
      lbKifejtett(form_->lbKifejtett),
      lbNyers(form_->lbNyers),
      lbCim(form_->lbCim),
      lbMakrok(form_->lbMakrok),
      mmBe(form_->mmBe),
      mmKi(form_->mmKi),
      odBe(CreateFileDialog(this, QStringLiteral("Létező fájl megnyitása"),
                            QFileDialog::AcceptOpen)),
      sdKi(CreateFileDialog(this, QStringLiteral("Fájlmentés mint..."), QFileDialog::AcceptSave)),
      sgMakrok(form_->sgMakrok),
      tableModel_(session_.Table()),
      aids_(new TeachingAids(*this, *mmBe, *mmKi, *lbKifejtett,
                             [this] { return ExplainExpansion(); })) {
  bbVege->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  // Enter presses the focused button, as Space does: the program's users know
  // that from their desktops. Outside a dialog, Qt's buttons take Space only.
  for (QPushButton* button : {bbVege, btKi, btMakroSema, btFeldolg1, btFeldolg2, btBe})
    button->setAutoDefault(true);
  ShowMacroTable(*sgMakrok, tableModel_);
  NameByLabel(*lbNyers, *mmBe);
  NameByLabel(*lbMakrok, *sgMakrok);
  NameByLabel(*lbKifejtett, *mmKi);

  connect(bbVege, &QPushButton::clicked, this, &QWidget::close);
  Bind(btFeldolg1, &TfmMakroFeld::btFeldolg1Click);
  Bind(btFeldolg2, &TfmMakroFeld::btFeldolg2Click);
  // The handlers that replace mmBe's text rely on this running inside them,
  // so it bypasses Run; it cannot fail.
  connect(mmBe, &QPlainTextEdit::textChanged, this, &TfmMakroFeld::mmBeChange);
  Bind(btBe, &TfmMakroFeld::btBeClick);
  Bind(btKi, &TfmMakroFeld::btKiClick);
  Bind(btMakroSema, &TfmMakroFeld::btMakroSemaClick);
  connect(mmBe, &MemoBox::FilesDropped, this,
          [this](const QList<QUrl>& urls) { Run([this, urls] { LoadDropped(urls); }); });
  mmKi->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(mmKi, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    aids_->OutputMenu(position)->exec(mmKi->viewport()->mapToGlobal(position));
  });
  connect(aids_->PassesAction(), &QAction::triggered, this,
          [this] { Run([this] { aids_->ShowPasses(); }); });
  connect(aids_->NotesAction(), &QAction::triggered, this,
          [this] { Run([this] { aids_->ShowNotes(); }); });

  mmBe->setFocus();
  fmMakroFeld = this;
}

TfmMakroFeld::~TfmMakroFeld() {
  if (fmMakroFeld == this)
    fmMakroFeld = nullptr;
}

void TfmMakroFeld::Bind(QPushButton* button, void (TfmMakroFeld::*handler)()) {
  // Qt checks the button when the key comes, not when its delayed click does.
  connect(button, &QPushButton::clicked, this, [this, button, handler] {
    if (button->isEnabled())
      Run([this, handler] { (this->*handler)(); });
  });
}

void TfmMakroFeld::Run(const std::function<void()>& handler) {
  if (handlerRunning_)
    return;
  handlerRunning_ = true;
  try {
    handler();
  } catch (...) {
    ReportError(std::current_exception());
  }
  handlerRunning_ = false;
}

void TfmMakroFeld::btFeldolg1Click() {
  BusyCursor busy;
  {
    MacroTableModel::Change change(tableModel_);
    session_.Collect(mmBe->Text());
  }
  aids_->TextsChanged();
  mmKi->SetText(session_.OutputText());
  ShowSessionState();
}

void TfmMakroFeld::btFeldolg2Click() {
  ExpansionOutcome outcome = ExpansionOutcome::kDone;
  {
    BusyCursor busy;
    {
      // Nothing else touches the session while the expansion runs: the
      // window takes no input meanwhile, and the grid only reads the table.
      ExpansionProgress progress(this);
      outcome =
          progress.Run([this](const ExpansionControl& control) { return session_.Expand(control); },
                       kMaxExpandedTextBytes);
    }
    if (outcome == ExpansionOutcome::kDone) {
      aids_->ExpansionDone();
      mmKi->SetText(session_.OutputText());
      ShowSessionState();
    }
  }
  // Shown once the progress is gone and the text released.
  if (outcome == ExpansionOutcome::kTooLarge) {
    ShowErrorMessage(this,
                     QStringLiteral("A kifejtés leállt: a szöveg nagyobb lett volna %1 MiB-nál.")
                         .arg(kMaxExpandedTextBytes >> 20),
                     QStringLiteral("Valószínűleg egy makró önmagát hívja. "
                                    "A kifejtett szöveg nem változott."));
  }
}

std::optional<Explanation> TfmMakroFeld::ExplainExpansion() {
  BusyCursor busy;
  std::optional<Explanation> explanation;
  std::string input = mmBe->Text();
  // As while expanding: the window takes no input meanwhile, and the
  // session is only read.
  ExpansionProgress progress(this);
  const ExpansionOutcome outcome = progress.Run(
      [this, &input, &explanation](const ExpansionControl& control) {
        explanation = session_.Explain(std::move(input), control);
        return explanation ? ExpansionOutcome::kDone : ExpansionOutcome::kCancelled;
      },
      kMaxExpandedTextBytes);
  if (outcome != ExpansionOutcome::kDone)
    explanation.reset();
  return explanation;
}

void TfmMakroFeld::mmBeChange() {
  aids_->TextsChanged();
  session_.InputChanged();
  ShowSessionState();
}

void TfmMakroFeld::btBeClick() {
  QString fileName;
  if (ChooseFile(this, *odBe, u".be", fileName))
    LoadFile(fileName);
}

void TfmMakroFeld::LoadFile(const QString& fileName) {
  {
    BusyCursor busy;
    if (!mmBe->LoadText(LoadInputBytes(fileName, kMaxExpandedTextBytes)))
      return;  // the window is closing
  }
  session_.InputLoaded();
  ShowSessionState();
  ProposeFileName(*sdKi, fileName);
}

void TfmMakroFeld::LoadDropped(const QList<QUrl>& urls) {
  if (urls.size() != 1 || !urls.front().isLocalFile()) {
    ShowMessage(this, QStringLiteral("Egyszerre egy helyi fájl tölthető be."));
    return;
  }
  const QString fileName = QFileInfo(urls.front().toLocalFile()).absoluteFilePath();
  // As if chosen in the open dialog, which proposes it next time.
  ProposeFileName(*odBe, fileName);
  LoadFile(fileName);
}

void TfmMakroFeld::btKiClick() {
  QString fileName;
  if (!ChooseFile(this, *sdKi, u".ki", fileName))
    return;
  BusyCursor busy;
  SaveFileBytes(fileName, session_.OutputText());
}

void TfmMakroFeld::btMakroSemaClick() {
  std::string text(kSkeleton);
  text.append(mmBe->Text());
  mmBe->SetText(text);
}

void TfmMakroFeld::ShowSessionState() {
  btFeldolg2->setEnabled(session_.CanExpand());
  btKi->setEnabled(session_.CanSave());
}

void TfmMakroFeld::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lbCim->setGeometry(0, 0, event->size().width(), lbCim->height());
}

}  // namespace makro
