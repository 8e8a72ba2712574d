#include "services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QImage>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSoundEffect>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>
#include <array>
#include <utility>

#include "common/dates.h"

namespace kalvo {
namespace {

// The blank picture that the file system model puts before the first column's heading: the model
// makes a new image at each paint, and Qt keeps each picture drawn in its pixmap cache, so every
// file dialog grew the program. The same icon serves every paint; it goes with the application.
class HeaderPicture final : public QObject {
 public:
  using QObject::QObject;

  static QIcon of(const QImage& image) {
    static QPointer<HeaderPicture> shared;
    if (shared == nullptr) shared = new HeaderPicture(QCoreApplication::instance());
    if (shared->image_ != image || shared->icon_.isNull()) {
      shared->image_ = image;
      shared->icon_ = QIcon(QPixmap::fromImage(image));
    }
    return shared->icon_;
  }

 private:
  QImage image_;
  QIcon icon_;
};

// The file system model as our file dialogs show it: its dates, which it writes in the machine's
// locale (the default locale does not reach it), in Russian forms, and its heading's picture
// drawn once.
class RussianFileDates final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    QVariant value = QIdentityProxyModel::headerData(section, orientation, role);
    if (role == Qt::DecorationRole && value.typeId() == QMetaType::QImage) {
      return HeaderPicture::of(value.value<QImage>());
    }
    return value;
  }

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

// The detail view's size, type and date columns as wide as what they show (the Russian date is
// wider than the column Qt gives it); the name column takes the rest of the view.
void fitDetailColumns(QFileDialog& dialog) {
  const QList<QTreeView*> views = dialog.findChildren<QTreeView*>();
  if (views.size() != 1) return;
  QHeaderView* header = views.front()->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

// The dates in the Russian form, in columns that hold them; once a dialog.
void attachRussianDates(QFileDialog& dialog) {
  if (dynamic_cast<RussianFileDates*>(dialog.proxyModel()) != nullptr) return;
  dialog.setProxyModel(new RussianFileDates(&dialog));
  fitDetailColumns(dialog);  // the views have taken the new model, and with it new columns
}

// Our file dialogs are Qt's own, so that they take the dates (and the Russian texts).
void showRussianDates(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  attachRussianDates(dialog);
}

// Gives every file dialog that shows the Russian dates, whole: Qt's own ones (the print dialog's
// choice of an output file) as well as ours.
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
    return chosenFile(parent, options, QFileDialog::AcceptOpen);
  }

  QString saveFileName(QWidget* parent, const FileDialogOptions& options) override {
    return chosenFile(parent, options, QFileDialog::AcceptSave);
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
  // A dialog made for this call, as Qt's own getOpenFileName makes one: its own title or the
  // default one, folder, filter and proposed file, nothing from an earlier showing. It goes when
  // the call returns, and with it the name field's list of completions, which would otherwise
  // stay on screen and take the next key.
  static QString chosenFile(QWidget* parent, const FileDialogOptions& options,
                            QFileDialog::AcceptMode accept) {
    QFileDialog dialog(parent);
    showRussianDates(dialog);
    if (!options.title.isEmpty()) dialog.setWindowTitle(options.title);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(accept == QFileDialog::AcceptOpen && options.mustExist
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     accept == QFileDialog::AcceptOpen || !options.confirmOverwrite);
    if (!options.filter.isEmpty()) dialog.setNameFilter(options.filter);
    dialog.setDefaultSuffix(options.defaultSuffix);
    // A path that names a file (the report's PDF) opens its folder with the name proposed.
    if (!options.directory.isEmpty()) {
      const QFileInfo where(options.directory);
      if (where.isDir()) {
        dialog.setDirectory(where.absoluteFilePath());
      } else {
        dialog.setDirectory(where.absolutePath());
        dialog.selectFile(where.fileName());
      }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
  }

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
