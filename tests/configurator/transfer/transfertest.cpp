#include "tests/configurator/transfer/transfertest.h"

#include <span>

#include "common/inifile.h"
#include "configurator/image/encoder/imageencoder.h"

namespace kalvo::test {

namespace {

QByteArray portVariable(int n) { return QByteArray("KALVO_COM") + QByteArray::number(n); }

}  // namespace

AbsentPorts::AbsentPorts(const QString& folder) {
  for (int n = 1; n <= 10; ++n) {
    const QByteArray name = portVariable(n);
    if (qEnvironmentVariableIsSet(name.constData())) {
      saved_[static_cast<std::size_t>(n - 1)] = qgetenv(name.constData());
    }
    qputenv(name.constData(),
            QDir(folder).filePath(QStringLiteral("no-port-%1").arg(n)).toLocal8Bit());
  }
}

AbsentPorts::~AbsentPorts() {
  for (int n = 1; n <= 10; ++n) {
    const QByteArray name = portVariable(n);
    const auto& saved = saved_[static_cast<std::size_t>(n - 1)];
    if (saved) {
      qputenv(name.constData(), *saved);
    } else {
      qunsetenv(name.constData());
    }
  }
}

EncoderSource& FakeTransferWindow::encoderSource() {
  source_ = std::make_unique<FileEncoderSource>(state.ConfigFile);
  return *source_;
}

TransferTest::TransferTest() : previousFolder_(QDir::currentPath()) {
  QDir::setCurrent(folder.path());
  transfer.setTiming(fastTiming());
  transfer.setMenuBankPath(bankPath());
  window.dialog.defaultSuffix = QStringLiteral("cnf");
}

void TransferTest::TearDown() {
  transfer.CloseCommPort();
  QDir::setCurrent(previousFolder_);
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
  EncodeScenarios(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bank.data()),
                                          static_cast<std::size_t>(bank.size())),
                  IniFile(config), panelCount);
  return bank;
}

QString TransferTest::makeConfig(bool withScenario) {
  QString config = writeTestConfig(folder, withScenario);
  window.state.Bind(config);
  return config;
}

void TransferTest::writeBank(qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i ^ (i >> 8)) & 0x7F);
  writeBytes(bankPath(), bytes);
}

QByteArray TransferTest::consoleMemory() {
  const QString config = makeConfig(true);
  const ConfigImage image = encodeConfigFile(config);
  QByteArray memory = image.copyOut(ConfigBank);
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
  for (const QByteArray& b : blocks) all += b;
  return all;
}

}  // namespace kalvo::test
