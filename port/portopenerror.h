#pragma once

#include <QString>

namespace kalvo {

// Why an open of a serial port failed, as the port hands it to its caller: what kind of failure,
// which device, and the system's own code. The words for the user are the programs' to make.
struct PortOpenError {
  enum Code {
    None,          // the open did not fail
    Missing,       // no such device
    AccessDenied,  // the user may not open it (most often: not in the group dialout)
    Busy,          // another opener holds it
    NotSerial,     // there, but not a terminal
    Other,         // any other failure; systemError says which
  };

  Code code = None;
  QString device;       // the device the open tried; empty when the port number names none
  int systemError = 0;  // the errno value the open failed with

  // The device is there but would not open, as opposed to missing.
  bool refused() const { return code != None && code != Missing; }
  bool failed() const { return code != None; }

  // From an open's errno value; 0 is no failure.
  static PortOpenError fromErrno(const QString& device, int error);
};

}  // namespace kalvo
