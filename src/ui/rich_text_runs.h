// A rich-text control's record as the runs its widget shows: formats
// spelled out (family, colour) instead of table indexes, paragraphs ending
// with '\n'. The widget's runs come back the same way when the user edits.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/window.h"
#include "ui/rich_text.h"

namespace tobik {

std::vector<PlatformRichRun> RichTextToRuns(const RichText& text);
RichText RichTextFromRuns(const std::vector<PlatformRichRun>& runs, uint32_t codePage);

}  // namespace tobik
