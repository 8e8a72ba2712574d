#pragma once

// Internal to common/ (the disk's INI store): not for use outside it.
//
// Whole files on the disk: read and stamped, and replaced durably under the file's lock
// (temporary file beside it, synced, renamed over it, the folder synced), with symbolic links
// followed to the file at the end of their chain.

#include <QByteArray>
#include <QString>
#include <optional>

#include "common/inistore.h"

namespace kalvo::durable {

// The file as it is now; a missing one has a stamp that says so.
FileStamp stampOf(const QByteArray& nativePath);

// Reads the whole file and stamps what was read. A missing file reads as empty. Returns false
// when it exists but cannot be read (anything but a regular file counts as such).
bool readWhole(const QByteArray& nativePath, QByteArray& data, FileStamp& stamp);

// The native path that every path to one file shares: links followed, also to a missing file
// (the file that a write through the link creates), its folder as the kernel finds it.
QByteArray canonicalPath(const QString& path);

// Replaces the file at nativePath with the writer's contents: takes the file's lock (a link
// followed to its final file, which gets the contents and is created when missing), hands the
// writer what the file holds when it changed since the writer knew it, writes the contents into
// a temporary file beside it, syncs it, renames it over the file and syncs the folder. Returns
// the stamp of the new file; none when the file cannot be written, and then the file keeps
// every byte (a file created for the write goes again).
std::optional<FileStamp> replaceFile(const QByteArray& nativePath, IniStore::Writer& writer);

}  // namespace kalvo::durable
