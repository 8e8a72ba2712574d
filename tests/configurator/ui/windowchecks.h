#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QMenuBar>

#include "configurator/ui/mainwindow.h"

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

}  // namespace kalvo::test
