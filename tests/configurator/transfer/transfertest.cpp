/*
 * Provides the shared setup for the transfer tests. AbsentPorts points the KALVO_COM1 to
 * KALVO_COM10 variables away from real ports and puts them back when it is destroyed.
 * TransferFixture runs one ConsoleTransfer either on the serial port component over a
 * pseudo-terminal with real time, or on the fake port driven by a virtual clock; port(),
 * lineClock(), now(), pass() and watch() choose their branch by `kind`. The free helpers write a
 * test configuration, patch scenarios into a bank and build the memory an emulated console starts
 * with.
 */
#include "tests/configurator/transfer/transfertest.h"

#include <span>

#include "common/inifile.h"
#include "configurator/image/encoder/imageencoder.h"

namespace kalvo::test {

using std::chrono::milliseconds;

namespace {

// Gives the variable for COM n, for example n = 3 gives "KALVO_COM3".
QByteArray portVariable(int n) { return QByteArray("KALVO_COM") + QByteArray::number(n); }

}  // namespace

AbsentPorts::AbsentPorts(const QString& folder) {
  for (int n = 1; n <= 10; ++n) {
    const QByteArray name = portVariable(n);
    if (qEnvironmentVariableIsSet(name.constData())) {
      // Only variables that are set get remembered, so the destructor can tell an unset variable
      // from an empty one. COM1 goes in slot 0.
      saved_[static_cast<std::size_t>(n - 1)] = qgetenv(name.constData());
    }
    // Each variable gets a path "no-port-n" inside `folder`, and this code never creates that
    // file.
    qputenv(name.constData(),
            QDir(folder).filePath(QStringLiteral("no-port-%1").arg(n)).toLocal8Bit());
  }
}

AbsentPorts::~AbsentPorts() {
  for (int n = 1; n <= 10; ++n) {
    const QByteArray name = portVariable(n);
    const auto& saved = saved_[static_cast<std::size_t>(n - 1)];
    // Restores the saved value, or unsets the variable if it had none before.
    if (saved) {
      qputenv(name.constData(), *saved);
    } else {
      qunsetenv(name.constData());
    }
  }
}

EncoderSource& FakeTransferWindow::encoderSource() {
  // Each call builds a fresh source from the current ConfigFile and destroys the previous one, so
  // a reference from an earlier call must not be kept.
  source_ = std::make_unique<FileEncoderSource>(state.ConfigFile);
  return *source_;
}

std::string lineName(LineKind kind) {
  return kind == LineKind::Pty ? "OnAPty" : "OnTheVirtualClock";
}

TransferFixture::TransferFixture(LineKind lineKind)
    : kind(lineKind),
      fakePort_([this](milliseconds delay,
                       std::function<void()> action) { clock_.after(delay, std::move(action)); },
                [this] { return clock_.now(); }),
      previousFolder_(QDir::currentPath()) {
  // Relative files land in the temporary folder; TearDown goes back to previousFolder_.
  QDir::setCurrent(folder.path());
  // The component's writer wakes as soon as bytes are queued.
  fakePort_.writerDelay = milliseconds(1);
  elapsed_.start();
  transfer.setTiming(fastTiming());
  transfer.setMenuBankPath(bankPath());
  window.dialog.defaultSuffix = QStringLiteral("cnf");
}

void TransferFixture::TearDown() {
  // Dropping the timer first means no watch check runs while the port closes.
  watch_.reset();
  transfer.CloseCommPort();
  QDir::setCurrent(previousFolder_);
}

ConsolePort& TransferFixture::port() {
  if (kind == LineKind::Pty) return link_;
  return fakePort_;
}

LineClock& TransferFixture::lineClock() {
  if (kind == LineKind::Pty) return eventClock_;
  return clock_;
}

// The far end of one port: a pseudo-terminal served by its own thread, or the virtual line.
struct TransferFixture::Attached::Line {
  std::unique_ptr<EmulatedLine> pty;
  VirtualLine* line = nullptr;
  int comNumber = 0;
};

TransferFixture::Attached::Attached(std::unique_ptr<Line> line) : line_(std::move(line)) {}

TransferFixture::Attached::Attached(Attached&&) noexcept = default;

TransferFixture::Attached::~Attached() {
  // Only virtual lines need an explicit detach; a pseudo-terminal is released with its unique_ptr.
  // line_ is null after a move, which is why it is checked.
  if (line_ && line_->line != nullptr) line_->line->detach(line_->comNumber);
}

// A virtual line has no pseudo-terminal, so it always counts as ok.
bool TransferFixture::Attached::ok() const { return !line_->pty || line_->pty->ok(); }

bool TransferFixture::Attached::programOpen() const {
  return line_->pty ? line_->pty->pty().programOpen() : line_->line->programOpen(line_->comNumber);
}

bool TransferFixture::Attached::programClosed() const {
  // The pseudo-terminal waits for the close, while the virtual line only checks the current state.
  return line_->pty ? line_->pty->pty().waitProgramClosed()
                    : !line_->line->programOpen(line_->comNumber);
}

TransferFixture::Attached TransferFixture::attach(int comNumber, LineDevice& console) {
  auto line = std::make_unique<Attached::Line>();
  line->comNumber = comNumber;
  if (kind == LineKind::Virtual) {
    virtualLine_.attach(comNumber, console);
    line->line = &virtualLine_;
  } else {
    line->pty = std::make_unique<EmulatedLine>(comNumber, console);
  }
  return Attached(std::move(line));
}

milliseconds TransferFixture::now() const {
  // On the real line this is the time since construction, taken from elapsed_.
  return kind == LineKind::Pty ? milliseconds(elapsed_.elapsed()) : clock_.now();
}

void TransferFixture::pass(milliseconds span) {
  if (kind == LineKind::Virtual) {
    clock_.advance(span);
  } else {
    // The predicate never becomes true, so events are processed for the whole span.
    processUntil([] { return false; }, span);
  }
}

void TransferFixture::watch(std::function<bool()> check) {
  watchCheck_ = std::move(check);
  if (kind == LineKind::Virtual) {
    watchVirtually();
    return;
  }
  watch_ = std::make_unique<QTimer>();
  watch_->setInterval(kWatchEvery);
  QObject::connect(watch_.get(), &QTimer::timeout, [this] {
    // The timer stops after the first check that returns true.
    if (watchCheck_()) watch_->stop();
  });
  watch_->start();
}

void TransferFixture::watchVirtually() {
  // Reschedules itself every kWatchEvery on the virtual clock until the check returns true.
  clock_.after(kWatchEvery, [this] {
    if (!watchCheck_()) watchVirtually();
  });
}

TransferTiming fastTiming() {
  TransferTiming t;
  t.replyTimeout = std::chrono::milliseconds(400);
  t.writePause = std::chrono::milliseconds(1);
  t.readPause = std::chrono::milliseconds(1);
  return t;
}

QString writeTestConfig(const TempFolder& folder, bool withScenario) {
  QString config = folder.file(QStringLiteral("obj.cnf"));
  std::string text =
      "[СИСТЕМА]\nНАИМЕНОВАНИЕ=КАЛВО\n[ПРИБОРЫ]\nПУ-П=-8\nППКП1=-4\n"
      "[ЗОНА]\n1=ВХОД\n2=СКЛАД\n";
  if (withScenario) text += "[СЦЕНАРИЙ 01]\nРЕЖИМ=2\nШАГ 01=ПУ-П /01/ВКЛ /005\n";
  writeBytes(config, cp1251Lines(text.c_str()));
  writeBytes(folder.file(QStringLiteral("obj.tb0")),
             cp1251Lines("[И01-01]\nТИП=ТЕПЛОВОЙ\nЗОНА=ВХОД\nТЕКСТ=КОРИДОР\nСОСТОЯНИЕ=ВКЛ\n"));
  return config;
}

QByteArray patchedBank(const QByteArray& file, const QString& config, int panelCount) {
  QByteArray bank = file;
  // The scenarios are encoded in place into the copy's bytes, and the caller's `file` is left
  // unchanged.
  EncodeScenarios(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bank.data()),
                                          static_cast<std::size_t>(bank.size())),
                  IniFile(config), panelCount);
  return bank;
}

QString TransferFixture::makeConfig(bool withScenario) {
  QString config = writeTestConfig(folder, withScenario);
  window.state.Bind(config);
  return config;
}

void TransferFixture::writeBank(qsizetype size) {
  QByteArray bytes(size, '\0');
  // Every byte stays below 0x80; for example i = 0x123 gives (0x123 ^ 0x01) & 0x7F = 0x22.
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i ^ (i >> 8)) & 0x7F);
  writeBytes(bankPath(), bytes);
}

QByteArray TransferFixture::consoleMemory() {
  const QString config = makeConfig(true);
  const ConfigImage image = encodeConfigFile(config);
  QByteArray memory = image.copyOut(ConfigBank);
  // A 0x8000-byte bank filled with 0xFF, with only the bytes below changed.
  QByteArray menu(0x8000, static_cast<char>(0xFF));
  // One record in the failure archive, at position 0: 05.03.09 14:27, the console, mains failure.
  menu[0x2FFE] = 0;
  menu[0x2FFF] = 0;
  const char record[] = {0x05, 0x03, 0x14, 0x27, 0x09, 0x00, 0x3F, 0x00};
  for (int i = 0; i < 8; ++i) menu[0x3000 + i] = record[i];
  // The scenario table as the write of this configuration left it.
  return memory + patchedBank(menu, config, 1);
}

QByteArray joined(const std::vector<QByteArray>& blocks) {
  QByteArray all;
  // An empty list gives an empty array.
  for (const QByteArray& b : blocks) all += b;
  return all;
}

}  // namespace kalvo::test
