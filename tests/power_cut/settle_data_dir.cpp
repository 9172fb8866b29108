// Settles a data directory as the window does at its start
// (SettleDataDirectory), and prints what the user would be told.
#include <cstdio>

#include "report/batch_run.h"
#include "store/set_replacement.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA-DIRECTORY\n", argv[0]);
    return 2;
  }
  const SettleNotice notice = SettleDataDirectory(argv[1]);
  if (notice.previousSetRestored) std::printf("previous set restored\n");
  if (!notice.journalSetAside.empty()) std::printf("journal set aside: %s\n", notice.journalSetAside.c_str());
  return 0;
}
