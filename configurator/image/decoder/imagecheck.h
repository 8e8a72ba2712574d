#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "configurator/image/configimage.h"
#include "configurator/image/imagelayout.h"

// The check of an image read from the console before anything is decoded from it. The image
// comes over a serial line: its header and `LineTable` decide every address the decoders read,
// so they must describe one composition, and that composition's layout, exactly.
namespace kalvo {

enum class ImageVerdict {
  Sound,          // header, `LineTable` and its copy agree: decode
  Doubtful,       // the layout is sound, but the checksum or the second copy disagrees: ask
  NotConfigured,  // the console holds no configuration (header never written): refuse
  Damaged,        // header or `LineTable` describe no layout: refuse
};

struct ImageCheck {
  ImageVerdict verdict = ImageVerdict::Damaged;
  // The one layout every decoder uses; set for Sound and Doubtful.
  std::optional<ImageLayout> layout;
  std::vector<LayoutIssue> issues;
  // What to tell the user, empty for Sound. A refusal is shown as an error with OK alone; a
  // doubtful image as a warning whose question is answered Yes (decode) or No (stop).
  QString message;
  QString caption;

  bool canDecode() const { return layout.has_value(); }
  bool refused() const { return !canDecode(); }
  bool needsConfirmation() const { return verdict == ImageVerdict::Doubtful; }
};

ImageCheck ValidateImage(const ConfigImage& image);

// Caption of the question about a doubtful image (a refused one has kErrorCaption).
inline const QString kImageDoubtfulCaption = QStringLiteral("Предупреждение");

// The issue in words for the user, with the address and the bytes involved.
QString describeForUser(const LayoutIssue& issue);

}  // namespace kalvo
