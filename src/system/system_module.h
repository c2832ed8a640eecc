// Files and system functions: their elements and their services.
#pragma once

namespace tobik {

void RegisterSystemModule();
void ResetSystemModule();

}  // namespace tobik
