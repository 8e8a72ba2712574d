#pragma once

#include <QByteArray>
#include <QString>

// The console's menu-text bank: the file "LNG/rus.lng" beside the program (menuBankPath), the
// image of one bank of the console's memory, into which a write patches the relay scenarios.
namespace kalvo {

// The one check of the bank file, for the recovery send and for the write.
struct MenuBankCheck {
  enum class Problem { None, Missing, WrongSize };
  Problem problem = Problem::None;
  QString message;  // what the user is told ("ОШИБКА", error icon); empty when the file is fine

  bool ok() const { return problem == Problem::None; }
  bool missing() const { return problem == Problem::Missing; }
};

// Missing: no file at path ("Не найден системный файл " followed by the path). WrongSize: a file
// of any size but 32,768 bytes, which the console would take as a bank of other texts.
MenuBankCheck checkMenuBank(const QString& path);

// The bytes of a bank file that passed the check; kalvo::Error when it cannot be read whole.
QByteArray readMenuBank(const QString& path);

}  // namespace kalvo
