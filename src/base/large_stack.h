// The interpreter recurses as deep as the program's trees and calls: it runs
// on a stack of its own, reserved large and filled only as far as used.
#pragma once

namespace tobik {

// Runs body(argc, argv) on the large stack of the main thread and returns
// what it returns; on the usual stack when the reservation fails. Under the
// address sanitizer the process raises its stack limit and starts again.
int RunOnLargeStack(int (*body)(int, char**), int argc, char** argv);

}  // namespace tobik
