#pragma once

// What the element dialog does to the configuration files, without the dialog: the element
// names it is opened with, a detector's save, delete and group copy, a relay's or module's
// section, the module slots of [БКА] and the checks made before anything is written.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "complex/composition.h"
#include "complex/detectortable.h"
#include "complex/valueforms.h"

namespace kalvo {

class IniFile;

// ---- Element names (the dialog's caption)

enum class ElementKind {
  Detector,   // DetectorId "И01-01": a section of the device's detector table
  LineRelay,  // "Р" + device + relay: [РЕЛЕ dr]
  UnitRelay,  // "К" + unit + relay: [БРВУ ur]
  Module,     // ModuleId "A12-05": its own section, a [БКА] slot and a twin detector
  NewModule,  // empty: a module still to be placed in a free slot
};

struct ElementName {
  ElementKind kind = ElementKind::NewModule;
  QString caption;
  // Detector: the detector's section in its table; relays and modules: the section in the
  // configuration file; empty for a new module.
  QString section;
  std::optional<DetectorId> detector;
  std::optional<ModuleId> module;
};

// None for a caption that names no element: a [БКА] value or a name edited by hand must not
// drive the positions and file names taken from it.
std::optional<ElementName> parseElementName(const QString& caption);

QString malformedElementText(const QString& caption);

// ---- Detectors

// The first detector that a group copy from `id` can reach: number + 1, none for 59 and 60.
std::optional<int> groupCopyFirst(const DetectorId& id);
// What each copy receives: the same zone and text, the state "ВЫКЛ", and the same type except
// "ШЛЕЙФ", which only detector 01 of a line may have: the copies get "ДЫМОВОЙ".
DetectorCells groupCopyFields(const DetectorCells& source);
// Detectors number + 1 .. last of the same line get groupCopyFields(source), in order ("ТЕКСТ",
// "ЗОНА", "ТИП", "СОСТОЯНИЕ" each). `last` is held to number + 1 .. 60. Returns the detectors
// written.
std::vector<DetectorId> copyDetectorGroup(IniFile& table, const DetectorId& id, int last,
                                          const DetectorCells& source);

// The type "ШЛЕЙФ" puts a whole line into loop mode: only detector 01 of a line may have it.
bool loopTypeAllowed(const DetectorId& id);
QString loopTypeErrorText();                        // caption "ОШИБКА", error icon
QString loopTypeWarningText(const DetectorId& id);  // caption "ПРЕДУПРЕЖДЕНИЕ", warning icon
inline const QString kLoopWarningCaption = QStringLiteral("ПРЕДУПРЕЖДЕНИЕ");

// The texts saved during the run, most recent first, each once.
class SavedTexts {
 public:
  void add(const QString& text);
  const QStringList& items() const { return items_; }

 private:
  QStringList items_;
};

// ---- Relays and modules

// The smoke-removal link of a relay. The values are carried as the file holds them, also when
// they lie outside the dialog's lists.
struct SmokeLink {
  bool enabled = false;
  int object = 0;     // "ДЫМОУДАЛЕНИЕ": index in the object list (0 = none)
  int direction = 1;  // "НАПРАВЛЕНИЕ"
  bool operator==(const SmokeLink&) const = default;
};

struct RelaySettings {
  RelayMode mode = RelayMode::None;
  QString zone;   // zone modes
  int group = 1;  // group modes: 1..8 (the file holds group - 1)
  int delay = 0;  // seconds
  bool pulse = false;
  bool control = false;
  SmokeLink smoke;
  bool operator==(const RelaySettings&) const = default;
};

struct StoredRelay {
  RelaySettings settings;
  // "РЕЖИМ" is one of the seven mode texts, "НЕТ" or empty; false for any other text (a file
  // edited by hand), which shows as mode "НЕТ" without saying the relay is not configured.
  bool knownMode = true;
};

// A relay's or module's section as the dialog shows it. A section that does not exist reads as
// mode "НЕТ" with delay 0 and no link.
StoredRelay readRelay(const IniFile& config, const QString& section);
// Mode "НЕТ" erases the section. Any other mode writes "РЕЖИМ", "ЗОНА" (zone text, group - 1,
// or removed), "ЗАДЕРЖКА", then "ИМПУЛЬС" and "КОНТРОЛЬ" (1, or removed; "ПО ОТКАЗУ" never
// keeps "ИМПУЛЬС"), then "ДЫМОУДАЛЕНИЕ" and "НАПРАВЛЕНИЕ" (written while the link is enabled,
// removed otherwise). Other keys of the section ("ТУШЕНИЕ") stay.
void saveRelay(IniFile& config, const QString& section, const RelaySettings& settings);

// A zone-mode relay named for zone 256 would go to the console as "any zone" and fire on a fire
// anywhere: the console matches relay zones in zones 1..255 only. Returns the refusal text when
// the zone text names zone 256 and no earlier zone ("В ЛЮБОЙ" and an empty text pass).
std::optional<QString> relayZoneRefusal(RelayMode mode, const QString& zoneText,
                                        const QStringList& zoneNames);

// Items of the object list of the smoke-removal link: "нет", the fans and equipment, then
// "ЭМ клапан 1".."ЭМ клапан 27" (32 items).
QStringList smokeObjectItems();

// What the smoke-removal controls show for a stored link: the object's list index (-1, no item,
// past the list) and the direction held to 1..kSmokeDirectionCount.
int shownSmokeObject(int object);
int shownSmokeDirection(int direction);
// The link to save from what the controls hold (`shown`: box, object index, direction): a value
// left as the controls showed it goes back as `loaded`, also one that they cannot show.
SmokeLink smokeLinkToSave(const SmokeLink& loaded, const SmokeLink& shown);

// ---- Address modules

// A device that can take a new module: present in the composition, with its line count.
struct ModuleDevice {
  int device = 0;
  int lineCount = 0;
  QString item;  // "ПУ-П", "ППКОП №1".."ППКОП №8"
};
std::vector<ModuleDevice> moduleDevices(const LineCountTexts& composition);
// "ЛИНИЯ " + device digit + line digit for the device's own lines only: a module on line 5 of a
// 4-line device would be placed in the next device's lines.
QStringList moduleLineItems(const ModuleDevice& device);
QStringList moduleAddressItems();  // "АДРЕС 01".."АДРЕС 60"
QString noModuleDeviceText();      // New-module save with no device present

// A module box outside the slots 1..64 (none to place the module in or to free).
QString noModuleSlotText();

QString readModuleSlot(const IniFile& config, int slot);
// Refuses a save into `slot` (1..64) of a module that another slot already holds: both would
// share one section, and deleting either would erase the other's settings.
std::optional<QString> moduleSaveRefusal(const IniFile& config, int slot, const ModuleId& id);

inline const QString kTwinWarningCaption = QStringLiteral("ВНИМАНИЕ");
QString twinWithoutTextWarning();
bool twinDetectorLacksText(const IniFile& table, const ModuleId& id);

// Save of a module in `slot`: [БКА] slot := id; then, when the twin detector has no text,
// `twinWithoutText` (the caller warns) and the save goes on; mode "НЕТ" then frees the slot and
// erases the section, any other mode writes it as saveRelay does. True when the module holds the
// slot afterwards. Check moduleSaveRefusal first.
bool saveModule(IniFile& config, const IniFile& table, int slot, const ModuleId& id,
                const RelaySettings& settings, const std::function<void()>& twinWithoutText);
// Delete of a module: its twin detector is erased from the table, the slot freed and the
// module's section erased.
void deleteModule(IniFile& config, IniFile& table, int slot, const ModuleId& id);
void freeModuleSlot(IniFile& config, int slot);

}  // namespace kalvo
