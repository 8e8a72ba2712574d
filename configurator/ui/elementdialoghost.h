#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "complex/composition.h"
#include "complex/detectortable.h"
#include "complex/valueforms.h"

namespace kalvo {

// What the element dialog reads and changes outside its own controls and the configuration's
// files: the zone names and the composition of the alarm screen, the rows of the detector grid,
// and the relay or module box it was opened from.
class ElementDialogHost {
 public:
  virtual ~ElementDialogHost() = default;

  // The zone names as the zone grid shows them (zone 1 first), names typed but not yet saved
  // included.
  virtual QStringList ZoneNames() const = 0;
  // The texts of the nine line-count boxes, index = device digit.
  virtual LineCountTexts CompositionTexts() const = 0;

  // The cells of the detector's row while the detector grid shows the detector's table; none
  // while it shows another.
  virtual std::optional<DetectorCells> DetectorRow(const DetectorId& id) const = 0;
  // Puts `cells` into the detector's row while the grid shows the detector's table; nothing
  // otherwise. Empty cells clear the row but for the detector's name.
  virtual void SetDetectorRow(const DetectorId& id, const DetectorCells& cells) = 0;

  // The element box: the relay or module box the dialog was last opened from. Before a box has
  // opened it, these do nothing and the slot is 0.
  virtual void SetElementBoxChecked(bool checked) = 0;
  virtual void SetElementBoxCaption(const QString& caption) = 0;
  // The module slot 1..64 of a module box (its Tag); 0 for a relay's box.
  virtual int ElementBoxSlot() const = 0;
};

}  // namespace kalvo
