#pragma once

#include <QColor>
#include <QWidget>

#include "service/protocol/consoleprotocol.h"

class QLabel;

namespace kalvo::service {

// A small rounded rectangle filled with one colour: the exchange lamp.
class TShape : public QWidget {
  Q_OBJECT
 public:
  explicit TShape(QWidget* parent = nullptr);
  QColor BrushColor() const { return brush_; }
  void setBrushColor(const QColor& color);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor brush_;
};

// The warning that Panel17 shows while the debug mode is on (with its trailing blank).
inline const QString kDebugModeWarning = QStringLiteral("ВНИМАНИЕ ! ВКЛЮЧЕН РЕЖИМ \"ОТЛАДКА\" ");

// The window's status line: the command being sent (Panel13) with the exchange lamp (Shape1) at
// its left, the exchange state (Panel15), and warnings in red bold underlined letters (Panel17).
class StatusLine : public QWidget {
  Q_OBJECT
 public:
  // width: what the window gives the line. Its font is made small enough (never larger than the
  // window's) for the longest texts of the three fields to fit side by side.
  explicit StatusLine(int width, QWidget* parent = nullptr);

  void setLamp(Lamp lamp);
  void setCommandText(const QString& text);  // texts with "КОМАНДА:"
  void setStateText(const QString& text);    // texts with "СОСТОЯНИЕ:"
  void setWarningText(const QString& text);
  // What the journal could not do (frames it could not read, a detector table it could not
  // write); empty: nothing.
  void setJournalNotice(const QString& text);

 private:
  void fitFont(int width);

  TShape* Shape1;
  QLabel* Panel13;
  QLabel* Panel15;
  QLabel* Panel17;
  QLabel* JournalNotice;
};

}  // namespace kalvo::service
