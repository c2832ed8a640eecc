#include "ui/print_log.h"

#include "base/run_log.h"

namespace tobik {

namespace {

RunLog printLog;

bool OpenPrintLog(std::string_view path, std::string& error) { return printLog.Open(path, error); }

}  // namespace

const ModuleOption kUiOptions[1] = {
    {.name = "--print-out",
     .argument = "FILE",
     .help = "what the program prints, also while its window shows (UTF-8)",
     .set = OpenPrintLog},
};

void LogPrinted(std::string_view utf8) { printLog.Append(utf8); }

void FinishPrintLog() { printLog.Finish("the printed text (--print-out)"); }

}  // namespace tobik
