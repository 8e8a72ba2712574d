#pragma once

#include <QDialog>

namespace kalvo::service {

inline constexpr const char* kProgramVersion = "3.00";

// "О программе": the program's name and version; closed from its title bar.
class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace kalvo::service
