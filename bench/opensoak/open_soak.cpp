// Memory over a long session: the configurator's window opens the largest configuration (the
// console and eight panels of 8 lines, everything set, decoded from the full image) again and
// again through its Open action, as a user would. After a warm-up it prints the resident memory,
// the heap in use, the threads and the descriptors, and their growth over the opens that follow.
// Target: after 10 opens, 200 more grow the resident memory by less than 1 MB.
//
// Usage: bench_open_soak [--warmup N] [--opens N] [--file-dialog]
//   --file-dialog  the open goes through Qt's own file dialog, a new one each time, answered as
//                  a user answers it, instead of the dialog service
#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/inifile.h"
#include "common/services.h"
#include "common/standardicons.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"
#include "configurator/ui/mainwindow.h"
#include "port/commportlink.h"
#include "tests/configurator/image/decoder/imagebuilder.h"
#include "tests/support/filedialoguser.h"

namespace {

using Clock = std::chrono::steady_clock;

// An open that takes longer than this did not come through (a dialog nobody answered).
constexpr auto kOpenLimit = std::chrono::seconds(60);

struct Sample {
  long rssKb = 0;
  long heapKb = 0;  // bytes handed out by malloc and not freed
  int threads = 0;
  int descriptors = 0;
};

// A number of /proc/self/status ("VmRSS:  46136 kB"); -1 when it is not there.
long statusField(const QByteArray& status, const QByteArray& name) {
  for (const QByteArray& line : status.split('\n')) {
    if (line.startsWith(name))
      return line.mid(name.size()).simplified().split(' ').front().toLong();
  }
  return -1;
}

Sample sample() {
  QFile file(QStringLiteral("/proc/self/status"));
  const QByteArray status = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  Sample s;
  s.rssKb = statusField(status, QByteArrayLiteral("VmRSS:"));
  s.threads = static_cast<int>(statusField(status, QByteArrayLiteral("Threads:")));
  s.descriptors = static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                       .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                       .size());
  s.heapKb = static_cast<long>(mallinfo2().uordblks / 1024);
  return s;
}

// The open dialog answered with the configuration; message boxes counted (an open that shows one
// failed).
class SoakDialogs final : public kalvo::DialogService {
 public:
  explicit SoakDialogs(QString path) : path_(std::move(path)) {}
  kalvo::MsgButton messageBox(QWidget*, const QString& text, const QString&, kalvo::MsgIcon,
                              kalvo::MsgButtons) override {
    std::fprintf(stderr, "message box: %s\n", text.toUtf8().constData());
    ++shown;
    return kalvo::MsgNo;
  }
  QString openFileName(QWidget* parent, const kalvo::FileDialogOptions& options) override {
    if (!realDialog) return path_;
    kalvo::setDialogs(nullptr);  // Qt's own dialog, as the program shows it
    QString chosen = kalvo::dialogs().openFileName(parent, options);
    kalvo::setDialogs(this);
    return chosen;
  }
  QString saveFileName(QWidget*, const kalvo::FileDialogOptions&) override { return {}; }
  std::optional<QString> inputQuery(QWidget*, const QString&, const QString&,
                                    const QString&) override {
    return std::nullopt;
  }
  bool realDialog = false;
  int shown = 0;

 private:
  QString path_;
};

bool makeLargest(const QString& path) {
  const kalvo::ConfigImage image = kalvo::test::fullImage();
  const kalvo::ImageCheck check = kalvo::ValidateImage(image);
  if (!check.canDecode()) return false;
  kalvo::IniFile config(path);
  kalvo::ImageDecoder(image, *check.layout, config).DecodeAll();
  return QFile::exists(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's file dialog keeps its folder history in the user's settings: these opens stay out of it.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication app(argc, argv);
  // As the program starts: Qt's dialogs in Russian, the style's icons made once.
  QApplication::setApplicationName(QStringLiteral("KalvoConfigP"));
  kalvo::installRussianLocale();
  kalvo::shareStandardIcons();
  int warmup = 10;
  int opens = 200;
  bool fileDialog = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--warmup") == 0 && i + 1 < argc) {
      warmup = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--opens") == 0 && i + 1 < argc) {
      opens = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--file-dialog") == 0) {
      fileDialog = true;
    } else {
      std::fprintf(stderr, "usage: bench_open_soak [--warmup N] [--opens N] [--file-dialog]\n");
      return 2;
    }
  }
  if (warmup < 0 || opens < 1) {
    std::fprintf(stderr, "at least one open after the warm-up\n");
    return 2;
  }

  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("largest.cnf"));
  if (!makeLargest(path)) {
    std::fprintf(stderr, "the largest configuration could not be made\n");
    return 1;
  }
  SoakDialogs dialogs(path);
  dialogs.realDialog = fileDialog;
  kalvo::setDialogs(&dialogs);
  // Qt's file dialog answered as a user answers it: once the folder is listed, the path typed
  // key by key into the name field (its list of completions comes up), then Enter.
  std::optional<kalvo::test::FileDialogUser> user;
  if (fileDialog) user.emplace(path, kalvo::test::DialogEnd::Enter);

  int result = 0;
  {
    kalvo::TForm1 form(std::make_unique<kalvo::CommPortLink>());
    form.show();
    form.CreateElementDialog();
    auto* open = form.findChild<QAction*>(QStringLiteral("FileOpen1"));
    if (open == nullptr) {
      std::fprintf(stderr, "no Open action\n");
      kalvo::setDialogs(nullptr);
      return 1;
    }

    // The memory before the first open, after the warm-up and at each quarter of the opens: a
    // cost paid once shows as a step at the start, a leak as a line.
    std::vector<std::pair<int, Sample>> samples;
    std::vector<int> marks = {0};
    if (warmup > 0) marks.push_back(warmup);
    for (int q = 1; q <= 4; ++q) {
      const int mark = warmup + opens * q / 4;
      if (mark > marks.back()) marks.push_back(mark);
    }
    Clock::time_point started;
    double slowest = 0;
    int done = 0;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      std::fprintf(stderr, "open %d did not end within %lld s\n", done + 1,
                   static_cast<long long>(kOpenLimit.count()));
      result = 1;
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      QCoreApplication::exit(1);
    });
    // Each open is triggered from the event loop, as a click is, and the loop runs between
    // opens: what the window leaves to be deleted later is deleted, what it paints is painted.
    std::function<void()> step = [&] {
      if (result != 0) return;
      if (std::find(marks.begin(), marks.end(), done) != marks.end()) {
        samples.emplace_back(done, sample());
      }
      if (done == warmup) started = Clock::now();
      if (done == warmup + opens) {
        QCoreApplication::quit();
        return;
      }
      watchdog.start(std::chrono::duration_cast<std::chrono::milliseconds>(kOpenLimit));
      const auto begin = Clock::now();
      open->trigger();
      watchdog.stop();
      if (done >= warmup) {
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - begin).count());
      }
      if (dialogs.shown > 0 || form.State().ConfigFile != path) {
        std::fprintf(stderr, "open %d failed\n", done + 1);
        result = 1;
        QCoreApplication::exit(1);
        return;
      }
      ++done;
      if (user) user->seen.clear();  // what the dialogs showed is not kept
      QTimer::singleShot(0, step);
    };
    QTimer::singleShot(0, step);
    QApplication::exec();
    if (result != 0) {
      kalvo::setDialogs(nullptr);
      return result;
    }

    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const Sample& before = std::find_if(samples.begin(), samples.end(), [&](const auto& s) {
                             return s.first == warmup;
                           })->second;
    const Sample& after = samples.back().second;
    std::printf("%d opens of the largest configuration after %d to warm up, %s\n", opens, warmup,
                fileDialog ? "through Qt's file dialog" : "through the dialog service");
    std::printf("  %8s %14s %14s %8s %12s\n", "opens", "resident kB", "heap kB", "threads",
                "descriptors");
    for (const auto& [n, s] : samples) {
      std::printf("  %8d %14ld %14ld %8d %12d\n", n, s.rssKb, s.heapKb, s.threads, s.descriptors);
    }
    std::printf(
        "  resident memory  %+ld kB over the %d opens, %+.1f kB an open (target: below "
        "1024 kB over 200)\n",
        after.rssKb - before.rssKb, opens, static_cast<double>(after.rssKb - before.rssKb) / opens);
    std::printf("  heap in use      %+ld kB, %+.1f kB an open\n", after.heapKb - before.heapKb,
                static_cast<double>(after.heapKb - before.heapKb) / opens);
    std::printf(
        "  time             %.3f s an open with the loop between opens, the slowest open "
        "%.3f s\n",
        seconds / opens, slowest);
  }
  kalvo::setDialogs(nullptr);
  return result;
}
