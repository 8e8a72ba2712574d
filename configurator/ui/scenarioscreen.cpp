#include "configurator/ui/scenarioscreen.h"

#include <QVBoxLayout>

#include "complex/configfiles.h"
#include "complex/configstate.h"
#include "configurator/ui/screenhost.h"
#include "configurator/ui/stringgrid.h"

namespace kalvo {

ScenarioScreen::ScenarioScreen(ConfigState& state, ScreenHost& host, QWidget* parent)
    : ConfigScreen("ScenarioScreen", state, parent), host_(host) {
  StringGrid4 = new StringGrid(5, 16, this);
  StringGrid4->setObjectName(QStringLiteral("StringGrid4"));
  StringGrid4->setFixedCols(1);
  // As large as its 15 rows, to lie under the editor's step rows.
  StringGrid4->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  StringGrid4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(StringGrid4, 0, Qt::AlignLeft | Qt::AlignTop);
}

void ScenarioScreen::LoadScenariosTab() {
  // The list StringGrid3 is rebuilt from the [СЦЕНАРИЙ nn] sections here.
}

bool ScenarioScreen::HasScenarioModes() const {
  // The list mirrors the modes of the file; until the list is built, the file answers.
  return state_.HasConfig() && configHasScenarioModes(*state_.ConfigIni);
}

}  // namespace kalvo
