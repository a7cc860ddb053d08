// The readiness flags of poll() under the name the shared transfer loop
// includes: on Windows they are WSAPoll's, which the back end's waitFor
// reports. Only the Windows build has this folder on its include path.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
