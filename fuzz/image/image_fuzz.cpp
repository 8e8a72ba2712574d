// Any bytes as an image read from the console. An input of at least the configuration bank's size
// is the image itself (what it does not cover stays 0xFF); a shorter one is a list of changes,
// three bytes each (address high, address low, value), to a sample configuration, so that most
// inputs reach the decoders. The check refuses the image, or the decoders write files whose
// values all parse as their forms; the archive exports always end with sound lines.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "common/inifile.h"
#include "common/inistore.h"
#include "configurator/image/decoder/archiveexport.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"
#include "tests/configurator/image/decoder/decodedforms.h"
#include "tests/configurator/image/decoder/imagebuilder.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_image: %s\n", what);
    std::abort();
  }
}

kalvo::ConfigImage imageOf(const uint8_t* data, size_t size) {
  static const kalvo::ConfigImage sample = kalvo::test::sampleImage();
  if (size < kalvo::ConfigBank.size) {
    kalvo::ConfigImage image = sample;
    for (size_t i = 0; i + 3 <= size; i += 3) {
      image.set((size_t{data[i]} << 8) | data[i + 1], data[i + 2]);
    }
    return image;
  }
  kalvo::ConfigImage image;
  std::copy_n(data, std::min(size, kalvo::kImageSize), image.bytes().begin());
  return image;
}

constexpr kalvo::ArchiveKind kArchiveKinds[] = {kalvo::ArchiveKind::Failure,
                                                kalvo::ArchiveKind::Fire};

// An archive's text has one sound line for each record its walk meets.
void checkArchiveText(const kalvo::ConfigImage& image, kalvo::ArchiveKind kind,
                      const QByteArray& text) {
  const auto walk = kalvo::archiveWalk(image, kind);
  check(walk.size() <= 1000, "archive walk longer than the archive");
  check(text.count("\r\n") == static_cast<qsizetype>(walk.size()), "archive lines");
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    check(byte >= 0x20 || c == '\r' || c == '\n', "control byte in an archive line");
  }
}

// What the export wrote: the text is made once for each input that reaches the export.
void checkExportedArchives(const kalvo::ConfigImage& image, const QString& base) {
  for (const kalvo::ArchiveKind kind : kArchiveKinds) {
    QFile file(kalvo::archivePath(base, kind));
    check(file.open(QIODevice::ReadOnly), "an exported archive cannot be read");
    checkArchiveText(image, kind, file.readAll());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kalvo::ConfigImage image = imageOf(data, size);
  const kalvo::ImageCheck result = kalvo::ValidateImage(image);
  // A refusal and a question always have their text; a sound image has none.
  check(result.message.isEmpty() == (result.verdict == kalvo::ImageVerdict::Sound),
        "message and verdict disagree");
  if (!result.canDecode()) {
    // The archives are exported whatever the image holds; here they are only made.
    for (const kalvo::ArchiveKind kind : kArchiveKinds) {
      checkArchiveText(image, kind, kalvo::archiveText(image, kind));
    }
    return 0;
  }

  // The decoders write their documents in memory (the disk and its syncs would be most of the
  // time); the checker reads the bytes each document would write to its file. The archive exports
  // go to a folder of the fuzzer's working folder, removed after each input.
  QDir folder(QDir::current().filePath(QStringLiteral("fuzz_image_files")));
  folder.mkpath(QStringLiteral("."));
  const QString base = folder.filePath(QStringLiteral("obj"));
  const QString configFile = base + QStringLiteral(".cnf");
  std::map<QString, QByteArray> decoded;
  {
    kalvo::IniMemoryStore memory;
    {
      kalvo::IniFile config(configFile, memory);
      kalvo::ImageDecoder(image, *result.layout, config).DecodeAll();
    }
    decoded = memory.files();
  }
  // The checker names the files as the decoders did; a path written another way is made absolute
  // and clean once (the same few paths come with every input).
  const auto find = [&decoded](const QString& path) {
    static QHash<QString, QString> cleaned;
    if (const auto it = decoded.find(path); it != decoded.end()) return it;
    auto c = cleaned.constFind(path);
    if (c == cleaned.constEnd()) {
      c = cleaned.insert(path, QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    }
    return decoded.find(*c);
  };
  std::size_t read = 0;
  const kalvo::test::DecodedFiles files{
      [&](const QString& path) { return find(path) != decoded.end(); },
      [&](const QString& path) -> std::optional<QByteArray> {
        const auto it = find(path);
        if (it == decoded.end()) return std::nullopt;
        ++read;
        return it->second;
      }};
  const QStringList problems = kalvo::test::checkDecodedForms(configFile, files);
  // Every file the decoders wrote went through the check (no path it missed).
  check(read == decoded.size(), "a decoded file left unchecked");
  if (!problems.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(problems.join(QLatin1Char('\n'))));
    check(false, "a decoded value outside its form");
  }
  kalvo::ExportFailureArchive(image, base);
  kalvo::ExportFireArchive(image, base);
  checkExportedArchives(image, base);
  folder.removeRecursively();
  return 0;
}
