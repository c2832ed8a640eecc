// Whether a display answers, asked before Qt starts: Qt ends the process
// when its platform plugin cannot connect.
#pragma once

namespace tobik {

bool DisplayReachable();

}  // namespace tobik
