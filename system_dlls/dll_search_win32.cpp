#include "system_dlls.h"

namespace kzq {

// Apart from this file, so that the library, which must not change its host's search, does
// not import SetDllDirectoryA. Windows XP has it from its first service pack on.
void leave_current_folder_out_of_dll_search() { SetDllDirectoryA(""); }

} // namespace kzq
