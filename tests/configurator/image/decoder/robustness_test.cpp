// Images from a damaged line: the check refuses them, or the decoders turn them into files whose
// values all parse as their forms; the archive export always ends.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <algorithm>
#include <random>

#include "common/inifile.h"
#include "configurator/image/decoder/archiveexport.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"
#include "tests/configurator/image/decoder/decodedforms.h"
#include "tests/configurator/image/decoder/decodertest.h"
#include "tests/configurator/image/decoder/imagebuilder.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

struct Files {
  QByteArray config;
  std::vector<QByteArray> tables;
  bool operator==(const Files&) const = default;
};

Files readFiles(const QString& cnf) {
  Files files{test::readBytes(cnf), {}};
  for (int device = 0; device <= kPanelCount; ++device) {
    files.tables.push_back(test::readBytes(cnf.chopped(4) + QStringLiteral(".tb%1").arg(device)));
  }
  return files;
}

// Decodes when the check allows it; answers whether it did. Fails the test on a value outside
// its form.
bool decodeChecked(const ConfigImage& image, const QString& cnf) {
  const ImageCheck check = ValidateImage(image);
  if (check.refused()) {
    EXPECT_FALSE(check.message.isEmpty());
    return false;
  }
  IniFile config(cnf);
  ImageDecoder(image, *check.layout, config).DecodeAll();
  const QStringList problems = test::checkDecodedForms(cnf);
  EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
  return true;
}

void expectArchivesEnd(const ConfigImage& image) {
  for (const ArchiveKind kind : {ArchiveKind::Failure, ArchiveKind::Fire}) {
    const auto walk = archiveWalk(image, kind);
    ASSERT_LE(walk.size(), 1000U);
    const QByteArray text = archiveText(image, kind);
    EXPECT_EQ(text.count("\r\n"), static_cast<qsizetype>(walk.size()));
    for (const char c : text) {
      ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n');
    }
  }
}

TEST(ImageRobustness, ErasedAndClearedImagesAreRefused) {
  ConfigImage erased;
  ConfigImage cleared;
  std::fill(cleared.bytes().begin(), cleared.bytes().end(), 0);
  for (const ConfigImage* image : {&erased, &cleared}) {
    EXPECT_EQ(ValidateImage(*image).verdict, ImageVerdict::NotConfigured);
    expectArchivesEnd(*image);
  }
  EXPECT_TRUE(archiveWalk(erased, ArchiveKind::Failure).empty());
  EXPECT_EQ(archiveWalk(cleared, ArchiveKind::Failure).size(), 1000U);  // all records 00
}

TEST(ImageRobustness, TheSampleImageDecodesIntoSoundFiles) {
  test::TempFolder folder;
  const QString cnf = folder.file(QStringLiteral("obj.cnf"));
  ASSERT_TRUE(decodeChecked(test::sampleImage(), cnf));
  const IniFile ini(cnf);
  // Every kind of record came through.
  for (const char* section :
       {"РЕЛЕ 13", "БРВУ 11", "A01-12", "НАПРАВЛЕНИЕ 1", "СЦЕНАРИЙ 03", "СЕКЦИЯ 1", "СЕКЦИЯ 2"}) {
    EXPECT_TRUE(ini.SectionExists(QString::fromUtf8(section))) << section;
  }
  EXPECT_EQ(ini.ReadString(QStringLiteral("СЦЕНАРИЙ 01"), QStringLiteral("СЕКЦИЯ"), {}), "1/01");
  EXPECT_EQ(ini.ReadString(QStringLiteral("СЦЕНАРИЙ 03"), QStringLiteral("СЕКЦИЯ"), {}), "2/33");
  EXPECT_EQ(IniFile(folder.file(QStringLiteral("obj.tb1"))).ReadSections().size(), 36);
  expectArchivesEnd(test::sampleImage());
}

TEST(ImageRobustness, TheLargestImageDecodesWhole) {
  test::TempFolder folder;
  const QString cnf = folder.file(QStringLiteral("obj.cnf"));
  ASSERT_TRUE(decodeChecked(test::fullImage(), cnf));
  for (int device = 0; device <= kPanelCount; ++device) {
    EXPECT_EQ(IniFile(folder.file(QStringLiteral("obj.tb%1").arg(device))).ReadSections().size(),
              8 * kDetectorsPerLine);
  }
  const IniFile ini(cnf);
  EXPECT_EQ(ini.ReadSection(QStringLiteral("СЦЕНАРИЙ 64")).size(), 2 + 15);
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("СЕКЦИЯ 2")));
}

// Thousands of seeded mutations of the sample image, most of them where the decoders look.
TEST(ImageRobustness, MutatedImagesAreRefusedOrDecodeIntoSoundFiles) {
  const ConfigImage sample = test::sampleImage();
  const ImageLayout layout = *ValidateImage(sample).layout;
  const ImageRange places[] = {
      {kImageHeaderAddress, 4},
      {layout.lineTable, 2 * layout.lineTableSize},
      {0, layout.tablesStart},                                      // line pages
      {layout.tablesStart, layout.lineTable - layout.tablesStart},  // relays to directions
      {layout.zoneNameTable, 64},
      {layout.textArea, 0x800},
      {MenuBank.start + kScenarioTableOffset, 0x300},
      {MenuBank.start + kFailureArchivePositionOffset, 0x80},
      {MenuBank.start + kFireArchivePositionOffset, 0x30},
      {0, kImageSize},
  };
  const std::uint8_t special[] = {0x00, 0xFF, 0x3E, 0x7F, 0x80, 0x08, 0x0A, 0x0D, 0x1F, 0xF8};
  std::mt19937 random(20240611);
  test::TempFolder folder;
  const QString cnf = folder.file(QStringLiteral("obj.cnf"));
  int decoded = 0;
#if defined(__SANITIZE_ADDRESS__)
  // About fifteen times slower under the sanitizers; the image fuzzer, also built with them,
  // goes on from here in every run of the tests.
  constexpr int kMutations = 600;
#else
  constexpr int kMutations = 2000;
#endif
  for (int round = 0; round < kMutations; ++round) {
    ConfigImage image = sample;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      const ImageRange& place = places[random() % std::size(places)];
      const std::size_t address = place.start + random() % place.size;
      const auto value = random() % 3 == 0 ? special[random() % std::size(special)]
                                           : static_cast<std::uint8_t>(random());
      image.set(address, value);
    }
    SCOPED_TRACE(round);
    expectArchivesEnd(image);
    const bool wasDecoded = decodeChecked(image, cnf);
    if (wasDecoded) {
      ++decoded;
      if (round % 50 == 0) {
        const Files first = readFiles(cnf);
        decodeChecked(image, cnf);
        ASSERT_TRUE(readFiles(cnf) == first) << "decoding twice differs";
      }
    }
    if (HasFailure()) break;
  }
  // The mutations reach the decoders, not only the check.
  EXPECT_GT(decoded, kMutations / 3);
}

}  // namespace
}  // namespace kalvo
