#pragma once

#include <QIcon>

// The pictures of the tree of systems, by their image index in the window's image list.
namespace kalvo::service {

inline constexpr int kDetectorOnImage = 18;
inline constexpr int kDetectorOffImage = 19;  // also: no on-state found
inline constexpr int kLineImage = 20;         // line and group nodes
inline constexpr int kSystemImage = 21;
inline constexpr int kLinkUnitOnImage = 24;
inline constexpr int kLinkUnitOffImage = 25;

// A null icon for any other index.
QIcon treeImage(int index);

}  // namespace kalvo::service
