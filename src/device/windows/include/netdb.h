// The name lookup's declarations under the name the device layer's shared
// header includes: on Windows they come from the Winsock headers. Only the
// Windows build has this folder on its include path.
#pragma once

// Only the sockets' part of the system's headers: the rest (rpc.h's global
// "byte" among it) would clash with the names of the shared files.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

// The Windows headers define PARITY_NONE (a flag of a port's abilities) as a
// macro; the telnet client names its own parity value so, and comes after
// this header in the network link's. Nothing of the back end uses the macro.
#undef PARITY_NONE
