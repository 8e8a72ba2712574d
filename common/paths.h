#pragma once

#include <QByteArray>
#include <QString>

namespace kalvo {

// The folder of the running program, with a trailing separator.
QString programFolder();

// A file beside the program, named as the programs name them ("help\index.html",
// "\LNG\rus.lng"): backslashes are folder separators and a leading one is dropped.
QString besideProgram(const QString& relativeName);

// `path` with its extension (the part after the last dot of the file name) replaced by
// `extension` (".cnf", ".tb3"); a name without one gets it appended.
QString changeFileExt(const QString& path, const QString& extension);

// File name without folder and extension.
QString baseNameOf(const QString& path);

// Writes `bytes` as the whole file through a temporary file renamed over it, so a failed write
// leaves the old file as it was. Throws FileWriteError.
void saveWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace kalvo
