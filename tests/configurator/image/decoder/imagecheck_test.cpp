/*
 * Runs ValidateImage on images from ImageBuilder. An untouched image must come out Sound with the
 * layout of its composition. Each single damage to the header or line table must give a verdict
 * and a message naming the byte. Every console and panel composition the loops build must pass.
 * Doubtful images still give a layout and ask for confirmation, while refused ones give none.
 */
#include <gtest/gtest.h>

#include <functional>

#include "configurator/image/decoder/imagecheck.h"
#include "tests/configurator/image/decoder/decodertest.h"
#include "tests/configurator/image/decoder/imagebuilder.h"

namespace kalvo {
namespace {

using test::ImageBuilder;

// Console of 8 lines, panel 1 of 8, panel 2 of 4: `LineTable` 07 0F 13 00 D6 at 0x1900 and again
// at 0x1905, header 19 00 05 0A.
ConfigImage worked() { return ImageBuilder(Composition{8, {8, 4}}).image(); }

TEST(ImageCheck, ASoundImageGivesItsLayout) {
  // Header byte 0x19 puts the line table at page 0x1900, which the layout must report.
  const ImageCheck check = ValidateImage(worked());
  EXPECT_EQ(check.verdict, ImageVerdict::Sound);
  ASSERT_TRUE(check.canDecode());
  EXPECT_FALSE(check.needsConfirmation());
  EXPECT_EQ(check.layout->composition, (Composition{8, {8, 4}}));
  EXPECT_EQ(check.layout->lineTable, 0x1900U);
  EXPECT_TRUE(check.issues.empty());
  EXPECT_TRUE(check.message.isEmpty());
}

TEST(ImageCheck, RefusesOrAsksByWhatIsWrong) {
  struct Case {
    const char* name;
    std::function<void(ConfigImage&)> damage;
    ImageVerdict verdict;
    QString says;  // a part of the message
  } cases[] = {
      {"never configured (all 0xFF)", [](ConfigImage& i) { i.reset(); },
       ImageVerdict::NotConfigured, "прибор не был сконфигурирован"},
      {"cleared (all 0x00)",
       [](ConfigImage& i) { std::fill(i.bytes().begin(), i.bytes().end(), 0); },
       ImageVerdict::NotConfigured, "нет конфигурации"},
      {"table page points at no line table", [](ConfigImage& i) { i.set(0x3FC, 0x1A); },
       ImageVerdict::Damaged,
       "число линий ПУ-П не задано (байт 0x1A00 равен 0x20, а не 0x03 или 0x07)"},
      {"table page points at another sound line table",
       [](ConfigImage& i) {
         // Copies the sound table and its copy to page 0x18 and points the header there. It is
         // still refused, and the message names 0x19, where this composition's table lies.
         for (std::size_t k = 0; k < 5; ++k) i.set(0x1800 + k, i.at(0x1900 + k));
         for (std::size_t k = 0; k < 5; ++k) i.set(0x1805 + k, i.at(0x1900 + k));
         i.set(0x3FC, 0x18);
       },
       ImageVerdict::Damaged,
       "заголовок не соответствует таблице линий (байт 0x03FC равен 0x18, должен быть 0x19)"},
      {"table page past the bank", [](ConfigImage& i) { i.set(0x3FC, 0x80); },
       ImageVerdict::Damaged, "выходит за область конфигурации"},
      {"line table not at a page start", [](ConfigImage& i) { i.set(0x3FD, 0x01); },
       ImageVerdict::Damaged, "0x03FD"},
      {"second copy offset", [](ConfigImage& i) { i.set(0x3FE, 0x06); }, ImageVerdict::Damaged,
       "заголовок не соответствует таблице линий (байт 0x03FE равен 0x06, должен быть 0x05)"},
      {"zone-name offset", [](ConfigImage& i) { i.set(0x3FF, 0x0B); }, ImageVerdict::Damaged,
       "0x03FF"},
      {"console entry", [](ConfigImage& i) { i.set(0x1900, 0x05); }, ImageVerdict::Damaged,
       "число линий ПУ-П"},
      {"panel entry", [](ConfigImage& i) { i.set(0x1902, 0x14); }, ImageVerdict::Damaged, "ППКП2"},
      {"header and checksum both wrong",
       [](ConfigImage& i) {
         // With the header and the checksum both wrong, the header fault wins: Damaged naming
         // 0x03FF. A wrong checksum alone is only Doubtful.
         i.set(0x3FF, 0x00);
         i.set(0x1904, 0x00);
       },
       ImageVerdict::Damaged, "0x03FF"},
      {"checksum", [](ConfigImage& i) { i.set(0x1904, 0xD7); }, ImageVerdict::Doubtful,
       "контрольная сумма таблицы линий (байт 0x1904 равен 0xD7, должен быть 0xD6)"},
      {"second copy", [](ConfigImage& i) { i.set(0x1907, 0x17); }, ImageVerdict::Doubtful,
       "копия таблицы линий отличается от таблицы (байт 0x1907 равен 0x17, в таблице 0x13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigImage image = worked();
    c.damage(image);
    const ImageCheck check = ValidateImage(image);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_TRUE(check.message.contains(c.says)) << check.message.toStdString();
    // A Doubtful image keeps its layout and asks the question. Every other verdict refuses, with
    // no layout and the "not created" ending.
    if (c.verdict == ImageVerdict::Doubtful) {
      ASSERT_TRUE(check.canDecode());
      EXPECT_TRUE(check.needsConfirmation());
      EXPECT_EQ(check.layout->composition, (Composition{8, {8, 4}}));
      EXPECT_EQ(check.caption, "Предупреждение");
      EXPECT_TRUE(check.message.endsWith("Расшифровать её?"));
    } else {
      EXPECT_TRUE(check.refused());
      EXPECT_FALSE(check.layout.has_value());
      EXPECT_EQ(check.caption, "ОШИБКА");
      EXPECT_TRUE(check.message.endsWith("Файлы конфигурации не созданы."));
    }
  }
}

TEST(ImageCheck, EveryCompositionOfTheEncoderPasses) {
  for (int panels = 0; panels <= kPanelCount; ++panels) {
    // mask has panels + 1 bits, so there are 2U << panels = 2^(panels+1) compositions. Bit 0 sets
    // the console and bit p panel p to 8 lines, 4 when clear. For example, panels = 2 and mask 5
    // (0b101) gives console 8, panel 1 of 4 and panel 2 of 8.
    for (unsigned mask = 0; mask < (2U << panels); ++mask) {
      Composition c{(mask & 1U) != 0 ? 8 : 4, {}};
      for (int p = 1; p <= panels; ++p) c.panelLines.push_back((mask >> p) & 1U ? 8 : 4);
      const ImageCheck check = ValidateImage(ImageBuilder(c).image());
      ASSERT_EQ(check.verdict, ImageVerdict::Sound) << check.message.toStdString();
      ASSERT_EQ(check.layout->composition, c);
    }
  }
}

}  // namespace
}  // namespace kalvo
