#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Checks a configuration decoded from an image against the forms of the configuration files:
// every section and key is one the decoder may write, and every value parses as its form, so the
// configurator and the service console can read it back. Shared by the robustness tests and the
// image fuzzer.
namespace kalvo::test {

// The problems found in the configuration file and the detector tables beside it (".tb0" to
// ".tb8", those that exist), one line each; empty when every value is sound.
QStringList checkDecodedForms(const QString& configFile);

// The same for files found through `files` (documents kept in memory, checked as the bytes they
// would write): read gives a file's bytes, none when it cannot be read.
struct DecodedFiles {
  std::function<bool(const QString& path)> exists;
  std::function<std::optional<QByteArray>(const QString& path)> read;
};
QStringList checkDecodedForms(const QString& configFile, const DecodedFiles& files);

}  // namespace kalvo::test
