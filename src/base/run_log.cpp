/*
 * Closes the file once and reports lost output only after a failed write.
 */
#include "base/run_log.h"

#include "base/exit.h"

namespace tobik {

void RunLog::Finish(const char* what) {
  if (file == kNoFile) return;
  PlatformCloseFile(file);
  file = kNoFile;
  if (failed && what) NoteLostOutput(what);
}

}  // namespace tobik
