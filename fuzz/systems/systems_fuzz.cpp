// Any bytes as the systems file "KalvoServiceP.cnf": reading never fails, stops only at a line
// more than one level deeper than the node before it, and what it read writes back as a file
// that reads as the same tree.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "service/systems/systemsfile.h"

namespace {

using kalvo::service::parseSystemsText;
using kalvo::service::SystemsForest;
using kalvo::service::SystemsText;

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_systems: %s\n", what);
    std::abort();
  }
}

// Every text as the writer takes it; returns the number of nodes.
int checkTexts(const SystemsForest& nodes) {
  int count = 0;
  for (const auto& node : nodes) {
    check(kalvo::service::fitsSystemsText(node.text), "a text read that cannot be written back");
    count += 1 + checkTexts(node.children);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const SystemsText read = parseSystemsText(bytes);
  const int nodes = checkTexts(read.roots);
  if (read.error) {
    check(read.error->level >= 2, "a level error for a step of one level or less");
    check(read.error->line == nodes + 1, "the level error's line is not the one after the nodes");
    check(!read.error->message().isEmpty(), "no message for a level error");
  }
  const QByteArray written = kalvo::service::systemsText(read.roots);
  check(written.count('\n') == nodes, "not one line per node");
  const SystemsText again = parseSystemsText(written);
  check(!again.error, "a written file that does not read back");
  check(again.roots == read.roots, "a written file that reads as another tree");
  check(kalvo::service::systemsText(again.roots) == written, "writing is not stable");
  return 0;
}
