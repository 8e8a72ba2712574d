/*
 * Checks and loads the console's menu-text bank file. checkMenuBank only inspects the path and
 * returns the problem with the user's message, never throwing. readMenuBank reads the bytes for a
 * write and throws kalvo::Error when the file does not open or yields other than kMenuBankFileSize
 * bytes.
 */
#include "configurator/transfer/menubank.h"

#include <QFile>
#include <QFileInfo>

#include "common/errors.h"
#include "configurator/transfer/transfertexts.h"
#include "configurator/transfer/transfertiming.h"

namespace kalvo {

MenuBankCheck checkMenuBank(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return {MenuBankCheck::Problem::Missing, kBankMissing + path};
  if (info.size() != kMenuBankFileSize) {
    return {MenuBankCheck::Problem::WrongSize,
            QStringLiteral("Системный файл %1 имеет размер %2 байт вместо %3: это не файл текстов "
                           "меню ПУ-П")
                .arg(path)
                .arg(info.size())
                .arg(kMenuBankFileSize)};
  }
  return {};
}

QByteArray readMenuBank(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
  }
  QByteArray bank = file.readAll();
  // Checked again after the read: a short read, or a file changed since checkMenuBank, would
  // otherwise hand the write a bank of the wrong size.
  if (bank.size() != kMenuBankFileSize) {
    throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
  }
  return bank;
}

}  // namespace kalvo
