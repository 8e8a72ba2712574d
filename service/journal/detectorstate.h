#pragma once

#include <QString>
#include <optional>

#include "complex/valueforms.h"
#include "service/journal/journalline.h"

namespace kalvo {
class IniFile;
}

// A detector that a console switched on or off: its icon in the tree of systems and its state in
// the detector table of the system registered under the console's address.
namespace kalvo::service {

// The tree's side: every detector node named `id` whose system node (two levels up) carries the
// console's address `source` as its 2nd and 3rd characters shows icon 18 (on) or 19 (off), as
// image and as selected image. In the local mode the one system is "А00:", so only console 00
// changes an icon there.
class DetectorIcons {
 public:
  virtual ~DetectorIcons() = default;
  virtual void SetDetectorIcon(int source, const DetectorId& id, bool on) = 0;
};

// The detector table of the system registered at a console address: the path in the settings'
// [АДРЕС] "А" + two digits with ".tb" and the device digit in place of its extension. None when
// no system is registered there.
std::optional<QString> registeredDetectorTable(const IniFile& settings, int source, int device);

// Writes "СОСТОЯНИЕ" of the detector into that table, in the settings' store (a section that is
// not there is created) and returns the table's path; none when no system is registered at the
// address. Throws FileWriteError when the table cannot be written.
std::optional<QString> writeDetectorSwitch(const IniFile& settings, const DetectorSwitch& change);

}  // namespace kalvo::service
