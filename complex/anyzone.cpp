/*
 * Tells whether a zone position is the last one, which the console stores as its any-zone index,
 * and words the refusal for it.
 */
#include "complex/anyzone.h"

#include "common/valueforms.h"

namespace kalvo {

bool zoneReadsAsAnyZone(int zone) { return zone == kZoneCount; }

QString anyZoneRefusalText(const QString& owner) {
  return QStringLiteral(
             "%1: зону %2 выбрать нельзя. ПУ-П хранит её под номером %3, который означает "
             "\"в любой зоне\": выход включался бы при пожаре в любой зоне. Ничего не записано.")
      .arg(owner)
      .arg(kZoneCount)
      .arg(kAnyZoneIndex);
}

}  // namespace kalvo
