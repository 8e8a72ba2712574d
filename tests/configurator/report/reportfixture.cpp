/*
 * Implements the report fixtures: a grid source that loads device tables through the shared loader
 * and answers cell queries from the table loaded last. It also provides a folder that writes the
 * configuration and tables as cp1251 lines, and readers that run pdftotext on a finished PDF.
 * Until ShowPanelTable loads a table, RowCount is 0 and Cells returns empty text.
 */
#include "tests/configurator/report/reportfixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QXmlStreamReader>

#include "complex/composition.h"

namespace kalvo::test {
namespace {

// Runs a poppler tool on the PDF; its output.
QByteArray runPoppler(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("pdftotext"), arguments);
  // Waits up to two minutes. A timeout or a nonzero exit records a failure and returns empty
  // output, so callers then fail on content instead of stopping.
  if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed: " << tool.readAllStandardError().toStdString();
    return {};
  }
  return tool.readAllStandardOutput();
}

}  // namespace

// boxes starts as the composition read from the configuration, and tests may overwrite it before a
// run.
FileGridSource::FileGridSource(ConfigState& state)
    : boxes(readComposition(*state.ConfigIni)), state_(state) {}

void FileGridSource::ShowPanelTable(int device) {
  const int rows = panelTableRows(boxes[static_cast<std::size_t>(device)]);
  // A box that gives zero rows, as НЕТ does in the tests, loads nothing and is not recorded in
  // shown.
  if (rows == 0) return;
  shown.push_back(device);
  // Loading goes through loadPanelTable with the shared state, which is what changes ConfigPath
  // and creates or rewrites the files as the tests expect.
  table_ = loadPanelTable(state_, rows, device);
}

QString FileGridSource::Cells(int col, int row) {
  // Row 0 and rows at or past rowCount give empty text rather than reading the cell vector.
  if (row < 1 || row >= table_.rowCount) return {};
  const DetectorCells& cells = table_.rows[static_cast<std::size_t>(row)];
  switch (col) {
    case 0:
      // The address in column 0 is computed from the row number, not stored with the cells.
      return table_.id(row);
    case 1:
      return cells.type;
    case 2:
      return cells.zone;
    case 3:
      return cells.text;
    case 4:
      return cells.state;
    default:
      return {};
  }
}

ReportFolder::ReportFolder(const char* devices) {
  // The device lines go between a fixed [СИСТЕМА] section and one zone, so `devices` must end with
  // a newline.
  writeBytes(config(), cp1251Lines((std::string("[СИСТЕМА]\nНАИМЕНОВАНИЕ=КАЛВО\n[ПРИБОРЫ]\n") +
                                    devices + "[ЗОНА]\n1=ХОЛЛ\n")
                                       .c_str()));
}

void ReportFolder::writeTable(int device, const std::vector<FixtureDetector>& detectors) const {
  std::string text;
  for (const FixtureDetector& d : detectors) {
    const QString id =
        QStringLiteral("И%1%2-%3").arg(device).arg(d.line).arg(d.number, 2, 10, QLatin1Char('0'));
    text += "[" + id.toStdString() + "]\nТИП=" + d.type + "\nЗОНА=" + d.zone + "\nТЕКСТ=" + d.text +
            "\nСОСТОЯНИЕ=" + d.state + "\n";
  }
  writeBytes(table(device), cp1251Lines(text.c_str()));
}

void ReportFolder::writeLongTable(int device, int count) const {
  std::vector<std::string> texts;
  std::vector<FixtureDetector> detectors;
  texts.reserve(static_cast<std::size_t>(count));
  detectors.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The texts are held in a vector first, because FixtureDetector keeps only pointers and the
    // strings must outlive writeTable.
    texts.push_back("ДАТЧИК " + std::to_string(i + 1));
  }
  for (int i = 0; i < count; ++i) {
    detectors.push_back({i / 60 + 1, i % 60 + 1, "ДЫМОВОЙ", "ХОЛЛ",
                         texts[static_cast<std::size_t>(i)].c_str(), "ВКЛ"});
  }
  writeTable(device, detectors);
}

QString pdfText(const QString& pdfPath) {
  // -layout keeps the columns side by side, and "-" sends the text to standard output.
  return QString::fromUtf8(runPoppler({QStringLiteral("-layout"), QStringLiteral("-enc"),
                                       QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")}));
}

std::vector<PdfWord> pdfWords(const QString& pdfPath) {
  // -bbox gives markup with one page element per page and one word element per word, carrying its
  // box.
  QXmlStreamReader xml(runPoppler({QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                   QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")}));
  std::vector<PdfWord> words;
  int page = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // Counting pages as they open gives the words 1-based page numbers.
    if (xml.name() == QStringLiteral("page")) ++page;
    if (xml.name() != QStringLiteral("word")) continue;
    const QXmlStreamAttributes a = xml.attributes();
    PdfWord word{page,
                 a.value(QStringLiteral("xMin")).toDouble(),
                 a.value(QStringLiteral("yMin")).toDouble(),
                 a.value(QStringLiteral("xMax")).toDouble(),
                 a.value(QStringLiteral("yMax")).toDouble(),
                 {}};
    // readElementText consumes the word's end tag, so the loop goes on from the next element.
    word.text = xml.readElementText();
    words.push_back(word);
  }
  // A parse error fails the test, but the words read before it are still returned.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return words;
}

}  // namespace kalvo::test
