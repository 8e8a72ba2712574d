#pragma once

#include <QByteArray>
#include <vector>

// A burst of event frames as consoles send them during a fire, for the reception and the
// journal: frames of both code sets back to back, with stray bytes between some of them.
namespace kalvo::test {

struct EventBurst {
  QByteArray stream;               // everything the line carries, in order
  std::vector<QByteArray> frames;  // the event frames in it, in order
  int strayBytes = 0;
};

// `count` event frames to the service console from consoles 1 to 31, alternately of the older
// and of the newer code set, each one an event that makes a journal line (fires, faults, norms
// and the like; no detector switched). Before every `strayEvery`-th frame come 1 to 4 stray
// bytes, chosen so that no seven bytes starting among them pass as a frame. The same seed gives
// the same burst.
EventBurst eventBurst(int count, int strayEvery, unsigned seed);

}  // namespace kalvo::test
