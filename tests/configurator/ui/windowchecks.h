#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QMenuBar>
#include <QTabWidget>

#include "configurator/ui/mainwindow.h"
#include "configurator/ui/stringgrid.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::test {

// The toolbar Panel1 lies directly under the menu bar at its own height, whether the screens
// below it show or not (a shown window, laid out).
inline bool toolbarUnderMenuBar(TForm1& form) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const int top = form.Panel1->mapTo(&form, QPoint(0, 0)).y();
  return top == form.menuBar()->geometry().bottom() + 1 &&
         form.Panel1->height() == form.Panel1->sizeHint().height();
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
