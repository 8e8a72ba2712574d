#pragma once

#include <QString>

class QWidget;

namespace kalvo {

class EncoderSource;
struct ConfigState;
struct FileDialogOptions;

// What the transfer asks of the main window. The window keeps its widgets; the transfer only
// says which state they take.
class TransferWindow {
 public:
  virtual ~TransferWindow() = default;

  // Parent of the message boxes and the save dialog.
  virtual QWidget* dialogParent() = 0;
  virtual ConfigState& configState() = 0;

  // FileOpen1, NewConfig and ReadConfig take `fileOpenNewRead`; PrintConfig and WriteConfig take
  // `printWrite`.
  virtual void setFileActionsEnabled(bool fileOpenNewRead, bool printWrite) = 0;
  // PageControl1: disabled but shown during a write, hidden for a read.
  virtual void setScreensEnabled(bool enabled) = 0;
  virtual void hideScreens() = 0;
  virtual void setProgressVisible(bool visible) = 0;
  virtual void setProgressPosition(int position) = 0;   // 0 to 100
  virtual void setStatusText(const QString& text) = 0;  // status panel 1
  virtual void setBusyCursor(bool busy) = 0;
  // A transfer starts or ends: what must not run inside one (a modal box would hold its waits)
  // is unavailable meanwhile.
  virtual void transferRunningChanged(bool /*running*/) {}

  // The scenario screen's list shows a mode for some scenario (asked once, before the write).
  virtual bool scenarioModesPresent() = 0;
  // What the image build reads from the screens: the write reads all of it (every present
  // device's table through the grid's loader) before the build starts.
  virtual EncoderSource& encoderSource() = 0;
  // Writes zone names typed for the configuration open now, before a read starts. False when they
  // could not be written and the user keeps them: the read does not start.
  virtual bool saveTypedZoneNames() = 0;
  virtual const FileDialogOptions& saveDialog() = 0;  // SaveDialog1
  // Opens the configuration read from the console and focuses the zone grid.
  virtual void openConfiguration(const QString& configFile) = 0;
};

}  // namespace kalvo
