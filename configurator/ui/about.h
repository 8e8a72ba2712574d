#pragma once

#include <QDialog>

namespace kalvo {

// The About window: the program's name and version.
class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);
};

}  // namespace kalvo
