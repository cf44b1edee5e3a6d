// svcremove NAME: stops and deletes the Windows service NAME. A failure is reported by one line
// on standard error and exit status -1; a removal prints nothing and ends with status 1.
#include "remove_service.h"

#include "system_dlls.h"

int main(int argc, char **argv) {
    // Removing a service takes an administrator's rights: no DLL from the folder that the
    // program was started in may run with them.
    kzq::leave_current_folder_out_of_dll_search();
    return svcremove::remove_service(argc, argv, svcremove::system_scm_api(),
                                     svcremove::standard_error());
}
