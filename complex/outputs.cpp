/*
 * Reads which relays and module slots are configured, and builds the relay box captions. The two
 * readers hold an IniFile::Snapshot while reading, so all lookups in one call see one state of the
 * file. readLineRelayGroups also reads the composition to decide which device groups exist and
 * whether their upper relays show.
 */
#include "complex/outputs.h"

#include "common/inifile.h"
#include "complex/composition.h"
#include "complex/configkeys.h"
#include "complex/elements.h"

namespace kalvo {
namespace {

QString relayCaption(QChar letter, int first, int relay) {
  // The numbers are not padded: the letter is followed by the device or unit and then the relay,
  // so device 3, relay 5 gives the letter followed by "35".
  return letter + QString::number(first) + QString::number(relay);
}

template <class SectionName>
RelayFlags readRelayFlags(const IniFile& config, SectionName section) {
  RelayFlags flags{};
  for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
    // A relay counts as configured when its section exists, whatever that section holds.
    flags[static_cast<std::size_t>(relay - 1)] = config.SectionExists(section(relay));
  }
  return flags;
}

}  // namespace

QString lineRelayCaption(int device, int relay) {
  return relayCaption(kLineRelayCaptionLetter, device, relay);
}

QString unitRelayCaption(int unit, int relay) {
  return relayCaption(kRelayUnitCaptionLetter, unit, relay);
}

LineRelayGroups readLineRelayGroups(const IniFile& config) {
  const IniFile::Snapshot snapshot(config);
  const LineCountTexts composition = readComposition(config);
  LineRelayGroups groups;
  for (int device = 0; device < kDeviceCount; ++device) {
    const QString& lines = composition[static_cast<std::size_t>(device)];
    if (lines == kAbsentText) continue;
    LineRelayGroup group;
    group.upperRelaysShown = lines != LineCountValue::fourLines().text();
    group.configured =
        readRelayFlags(config, [device](int relay) { return lineRelaySection(device, relay); });
    groups[static_cast<std::size_t>(device)] = group;
  }
  return groups;
}

AuxDevices readAuxDevices(const IniFile& config) {
  const IniFile::Snapshot snapshot(config);
  AuxDevices aux;
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    aux.unitRelays[static_cast<std::size_t>(unit - 1)] =
        readRelayFlags(config, [unit](int relay) { return unitRelaySection(unit, relay); });
  }
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    aux.moduleSlots[static_cast<std::size_t>(slot - 1)] = readModuleSlot(config, slot);
  }
  return aux;
}

}  // namespace kalvo
