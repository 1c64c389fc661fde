#pragma once

// Resource ids shared by lumivo.rc and the code. The lowest icon id is the executable's icon in
// Explorer.
#define IDI_LUMIVO 1
