#pragma once

#include <QString>
#include <QStringList>

// Journal files: text in Windows-1251, one line each, ended by CR LF.
namespace kalvo::service {

// Appends the lines to the file, creating it when it is not there. All or nothing: when the
// lines cannot all be written, the file keeps what it held (a file created for them goes again)
// and FileWriteError is thrown. Appends of two programs to one file never overwrite each other.
void appendJournalFile(const QString& path, const QStringList& lines);

}  // namespace kalvo::service
