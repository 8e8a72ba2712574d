#include "services.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSoundEffect>
#include <QTranslator>
#include <QUrl>
#include <array>
#include <utility>

#include "common/dates.h"

namespace kalvo {
namespace {

// The file system model's dates, which it writes in the machine's locale (the default locale does
// not reach it), in Russian forms.
class RussianFileDates final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    constexpr int kDateColumn = 3;
    if (role == Qt::DisplayRole && index.column() == kDateColumn) {
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
        return russianDateTime(files->lastModified(mapToSource(index)), false);
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
};

void attachRussianDates(QFileDialog& dialog) {
  if (dynamic_cast<RussianFileDates*>(dialog.proxyModel()) != nullptr) return;
  dialog.setProxyModel(new RussianFileDates(&dialog));
}

// Our file dialogs are Qt's own, so that they take the dates (and the Russian texts).
void showRussianDates(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  attachRussianDates(dialog);
}

// Gives every file dialog that shows the Russian dates: Qt's own ones (the print dialog's choice
// of an output file) as well as ours.
class FileDialogDates final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QFileDialog*>(watched)) attachRussianDates(*dialog);
    }
    return false;
  }
};

class QtDialogs final : public DialogService {
 public:
  MsgButton messageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                       MsgButtons buttons) override {
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
      case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
      case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
      case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
      case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
      case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // The texts that a Russian Windows shows on its standard buttons.
    static const std::array<std::pair<MsgButton, const char*>, 7> kButtons = {{
        {MsgOk, "ОК"},
        {MsgYes, "Да"},
        {MsgNo, "Нет"},
        {MsgCancel, "Отмена"},
        {MsgAbort, "Прервать"},
        {MsgRetry, "Повтор"},
        {MsgIgnore, "Пропустить"},
    }};
    if (buttons == MsgNone) buttons = MsgOk;
    std::vector<std::pair<QAbstractButton*, MsgButton>> made;
    for (const auto& [id, label] : kButtons) {
      if ((buttons & id) == 0) continue;
      QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
      if (id == MsgNo || id == MsgCancel || id == MsgAbort) role = QMessageBox::RejectRole;
      if (id == MsgYes) role = QMessageBox::YesRole;
      if (id == MsgNo) role = QMessageBox::NoRole;
      QPushButton* b = box.addButton(QString::fromUtf8(label), role);
      made.emplace_back(b, id);
    }
    const MsgButton escape = escapeButton(buttons);
    for (const auto& [b, id] : made) {
      if (id == escape) box.setEscapeButton(b);
    }
    box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
    box.exec();
    for (const auto& [b, id] : made) {
      if (box.clickedButton() == b) return id;
    }
    return escape;
  }

  QString openFileName(QWidget* parent, const FileDialogOptions& options) override {
    QFileDialog& dialog = fileDialog(parent, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return chosenFile(dialog);
  }

  QString saveFileName(QWidget* parent, const FileDialogOptions& options) override {
    QFileDialog& dialog = fileDialog(parent, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    return chosenFile(dialog);
  }

  std::optional<QString> inputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                    const QString& value) override {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("ОК"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
  }

 private:
  // One file dialog per window, made at its first use and shown again after: every new dialog
  // draws its icons anew, and Qt keeps each icon drawn in its pixmap cache, so a dialog per open
  // grew the program by some 30 kB an open. A dialog goes with its window.
  QFileDialog& fileDialog(QWidget* parent, const FileDialogOptions& options) {
    QWidget* const owner = parent != nullptr ? parent->window() : nullptr;
    fileDialogs_.removeAll(nullptr);
    QFileDialog* found = nullptr;
    for (QFileDialog* made : std::as_const(fileDialogs_)) {
      if (made->parentWidget() == owner) found = made;
    }
    if (found == nullptr) {
      found = new QFileDialog(owner);
      showRussianDates(*found);
      fileDialogs_ << found;
      if (allFiles_.isEmpty()) allFiles_ = found->nameFilters();
    }
    QFileDialog& dialog = *found;
    dialog.setWindowTitle(options.title);
    if (!options.directory.isEmpty()) dialog.setDirectory(options.directory);
    dialog.setNameFilters(options.filter.isEmpty() ? allFiles_ : QStringList{options.filter});
    dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // Nothing left chosen from the last showing: no file selected in the list (a click on the
    // same file would then not fill the name in) and no name (selectFile keeps it for none).
    if (auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"))) {
      list->selectionModel()->clear();
    }
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
    return dialog;
  }

  static QString chosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
  }

  QList<QPointer<QFileDialog>> fileDialogs_;
  QStringList allFiles_;  // what a dialog without a filter of its own offers

  static MsgButton escapeButton(MsgButtons buttons) {
    for (MsgButton b : {MsgCancel, MsgNo, MsgAbort, MsgOk}) {
      if ((buttons & b) != 0) return b;
    }
    return MsgOk;
  }
};

class DesktopShell final : public ShellService {
 public:
  bool openDocument(const QString& path) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
};

class EffectSound final : public SoundService {
 public:
  void play(const QString& wavPath) override {
    if (!QFileInfo::exists(wavPath)) return;
    if (!effect_) effect_ = new QSoundEffect(QCoreApplication::instance());
    effect_->setSource(QUrl::fromLocalFile(wavPath));
    effect_->play();
  }

 private:
  QSoundEffect* effect_ = nullptr;  // owned by the application object
};

QtDialogs& realDialogs() {
  static QtDialogs instance;
  return instance;
}
DesktopShell& realShell() {
  static DesktopShell instance;
  return instance;
}
EffectSound& realSound() {
  static EffectSound instance;
  return instance;
}

DialogService* currentDialogs = nullptr;
ShellService* currentShell = nullptr;
SoundService* currentSound = nullptr;

}  // namespace

DialogService& dialogs() { return currentDialogs ? *currentDialogs : realDialogs(); }
ShellService& shell() { return currentShell ? *currentShell : realShell(); }
SoundService& sound() { return currentSound ? *currentSound : realSound(); }
void setDialogs(DialogService* service) { currentDialogs = service; }
void setShell(ShellService* service) { currentShell = service; }
void setSound(SoundService* service) { currentSound = service; }

void showMessage(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon) {
  dialogs().messageBox(parent, text, caption, icon, MsgOk);
}

void installRussianLocale() {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  static QPointer<FileDialogDates> dates;
  if (dates == nullptr) {
    dates = new FileDialogDates(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(dates);
  }
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace kalvo
