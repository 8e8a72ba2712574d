/*
 * Sorts an open's errno value into a failure kind, using the same groups as openErrorText, and
 * keeps the device and the raw value.
 */
#include "port/portopenerror.h"

#include <cerrno>

namespace kalvo {

PortOpenError PortOpenError::fromErrno(const QString& device, int error) {
  Code code = Other;
  switch (error) {
    // 0 gives the default value: no failure and no device.
    case 0:
      return {};
    case EACCES:
    case EPERM:
      code = AccessDenied;
      break;
    case EBUSY:
    case EWOULDBLOCK:  // another opener holds the lock
      code = Busy;
      break;
    case ENOTTY:
    case EISDIR:
      code = NotSerial;
      break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      code = Missing;
      break;
    default:
      break;
  }
  return {code, device, error};
}

}  // namespace kalvo
