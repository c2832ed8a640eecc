/*
 * Keeps the single log behind --print-out: the option's set callback opens it, LogPrinted appends
 * to it and FinishPrintLog ends it.
 */
#include "ui/print_log.h"

#include "base/run_log.h"
#include "ui/dialogs.h"

namespace tobik {

namespace {

RunLog printLog;

bool OpenPrintLog(std::string_view path, std::string& error) { return printLog.Open(path, error); }

}  // namespace

// The size must agree with the extern declaration in the header.
const ModuleOption kUiOptions[2] = {
    {.name = "--print-out",
     .argument = "FILE",
     .help = "what the program prints, also while its window shows (UTF-8)",
     .set = OpenPrintLog},
    {.name = "--dialog-log",
     .argument = "FILE",
     .help = "a line for every dialog shown: what it showed and its answer (UTF-8)",
     .set = OpenDialogLog},
};

void LogPrinted(std::string_view utf8) { printLog.Append(utf8); }

void FinishPrintLog() { printLog.Finish("the printed text (--print-out)"); }

}  // namespace tobik
