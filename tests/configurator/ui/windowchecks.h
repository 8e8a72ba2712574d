#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QMenuBar>
#include <QTabWidget>
#include <memory>

#include "configurator/ui/mainwindow.h"
#include "configurator/ui/stringgrid.h"
#include "port/commportlink.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::test {

// The descendant of `root` named `name` (the name of the window layout), of type T; a missing one
// fails the test. Look in the screen or dialog that holds it: the dialog and the screens reuse
// names ("ComboBox1", "GroupBox1", "Panel1").
template <class T>
T* find(const QObject& root, const char* name) {
  return child<T>(root, QString::fromLatin1(name));
}

// CommPort1 for a window whose test runs no transfer, or runs one against the console emulator:
// the serial port component itself, opened only by a transfer.
inline std::unique_ptr<ConsolePort> serialPort() { return std::make_unique<CommPortLink>(); }

// The toolbar Panel1 lies directly under the menu bar at its own height, whether the screens
// below it show or not (a shown window, laid out).
inline bool toolbarUnderMenuBar(TForm1& form) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const auto* toolbar = find<QFrame>(*form.centralWidget(), "Panel1");
  const int top = toolbar->mapTo(&form, QPoint(0, 0)).y();
  return top == form.menuBar()->geometry().bottom() + 1 &&
         toolbar->height() == toolbar->sizeHint().height();
}

// The user picks the entry `text` of a list: the box raises its change.
inline void choose(QComboBox* box, const QString& text) {
  const int index = box->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  box->setCurrentIndex(index);
}

// Makes the page `tab` ("TabSheet4") of the window's PageControl1 the current one, as a click on
// its tab does.
inline void showPage(const TForm1& form, const char* tab) {
  child<QTabWidget>(form, QStringLiteral("PageControl1"))
      ->setCurrentWidget(child<QWidget>(form, QString::fromLatin1(tab)));
}

// The zone grid of the alarm-signalling screen: zone z's name in column 1 of row z.
inline StringGrid* zoneGrid(const TForm1& form) {
  return child<StringGrid>(form, QStringLiteral("StringGrid1"));
}

}  // namespace kalvo::test
