#pragma once

#include <QString>

#include "common/errors.h"  // kErrorCaption

// What the transfer shows: the phase in status panel 1, the outcome in a message box.
namespace kalvo {

inline const QString kSearchStatus =
    QStringLiteral("     ПОДОЖДИТЕ, ИДЕТ ПОИСК ПОДКЛЮЧЕННОГО ПУ-П");
inline const QString kWriteStatus =
    QStringLiteral("     ВНИМАНИЕ ! ИДЕТ ЗАПИСЬ КОНФИГУРАЦИИ В ПУ-П");
// Two blanks after "ЗАПИСЬ".
inline const QString kWriteMenuStatus =
    QStringLiteral("     ВНИМАНИЕ ! ИДЕТ ЗАПИСЬ  ТЕКСТОВ МЕНЮ В ПУ-П");
inline const QString kReadStatus =
    QStringLiteral("     ВНИМАНИЕ ! ИДЕТ ЧТЕНИЕ КОНФИГУРАЦИИ ИЗ ПУ-П");
// The word after "ЧТЕНИЕ" begins with a Latin C, as the console's own text has it.
inline const QString kReadMenuStatus = QStringLiteral("     ВНИМАНИЕ ! ИДЕТ ЧТЕНИЕ ") +
                                       QLatin1Char('C') +
                                       QStringLiteral("ЦЕНАРИЕВ,АРХИВОВ И Т.Д ИЗ ПУ-П");

inline const QString kNoConsoleForWrite =
    QStringLiteral("Не подключен или не переведен в режим \"Запись конфигурации\" прибор ПУ-П");
inline const QString kNoConsoleForRead =
    QStringLiteral("Не подключен или не переведен в режим \"Считывания конфигурации\" прибор ПУ-П");
inline const QString kNoConsoleCaption = QStringLiteral("Ошибка");
// With the trailing blank.
inline const QString kLostLink = QStringLiteral("Нет связи с ПУ-П ");
inline const QString kWriteFinished = QStringLiteral("Запись конфигурации в ПУ-П закончена");
inline const QString kReadFinishedSave =
    QStringLiteral("Чтение конфигурации из ПУ-П закончена. Сохранить?");
inline const QString kInformationCaption = QStringLiteral("ИНФОРМАЦИЯ");
// Followed by the path of the menu-text file.
inline const QString kBankMissing = QStringLiteral("Не найден системный файл ");
// Added to the refusal of a detector table that cannot be read, when a write stops at it.
inline const QString kWriteCancelled = QStringLiteral(" Запись в ПУ-П отменена.");

// The sound of a finished transfer, beside the program.
inline const QString kTransferSound = QStringLiteral("notify.wav");
// The memory of a read that broke off, in the current folder.
inline const QString kBrokenReadFile = QStringLiteral("input.bin");

}  // namespace kalvo
