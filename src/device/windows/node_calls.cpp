// The calls on the generator's serial port, and the table of descriptors.
//
// A port is opened by its name ("\\.\COM5") for overlapped I/O and without
// sharing. A read or a write is one overlapped call, waited for beside the
// cancel's event; the port's time-outs bound it: a read returns what has
// arrived, and waits for the first byte at most for the silence bound, so
// the silence is renewed by every byte as on the other platforms.
//
// The device folder: Windows has no folder of serial nodes. Under the
// default device folder ("/dev") the back end lists each present serial port
// whose device instance id carries a USB serial number as
// "tty.usbserial-<serial>", found through SetupAPI, and opens such a name as
// the port it stands for. A port is also named directly ("COM5",
// "\\.\COM5"). The listing cannot be tried under a compatibility layer (it
// lists no ports there): it has been built, not run.
#include "device/node_calls.h"

// winsock2.h comes before windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "device/port_scan.h"
#include "device/windows/line_outcome.h"
#include "device/windows/native_line.h"

namespace winline {

namespace {

std::mutex tableMutex;
std::map<int, std::shared_ptr<Entry>> table;
int nextDescriptor = 3;

}  // namespace

int addEntry(const Entry& entry) {
  std::lock_guard<std::mutex> lock(tableMutex);
  while (table.count(nextDescriptor) != 0 || nextDescriptor < 3) {
    nextDescriptor = nextDescriptor == std::numeric_limits<int>::max() ? 3 : nextDescriptor + 1;
  }
  const int fd = nextDescriptor++;
  table[fd] = std::make_shared<Entry>(entry);
  return fd;
}

std::shared_ptr<Entry> entryOf(int fd) {
  std::lock_guard<std::mutex> lock(tableMutex);
  const auto found = table.find(fd);
  return found == table.end() ? nullptr : found->second;
}

std::shared_ptr<Entry> lineOnPort(const std::wstring& port) {
  std::lock_guard<std::mutex> lock(tableMutex);
  for (const auto& [fd, entry] : table) {
    if (entry->kind == Entry::Kind::Line && entry->open && entry->open->port == port) return entry;
  }
  return nullptr;
}

std::vector<std::shared_ptr<Entry>> entriesOnPort(const std::wstring& port) {
  std::lock_guard<std::mutex> lock(tableMutex);
  std::vector<std::shared_ptr<Entry>> found;
  for (const auto& [fd, entry] : table) {
    if (entry->open && entry->open->port == port) found.push_back(entry);
  }
  return found;
}

std::shared_ptr<Entry> removeEntry(int fd) {
  std::lock_guard<std::mutex> lock(tableMutex);
  const auto found = table.find(fd);
  if (found == table.end()) return nullptr;
  std::shared_ptr<Entry> entry = found->second;
  table.erase(found);
  return entry;
}

int addSocket(SOCKET socket) {
  Entry entry;
  entry.kind = Entry::Kind::Socket;
  entry.socket = socket;
  entry.socketEvent = ::WSACreateEvent();
  if (entry.socketEvent == WSA_INVALID_EVENT) {
    ::closesocket(socket);
    return -1;
  }
  return addEntry(entry);
}

}  // namespace winline

namespace nodecalls {

namespace {

using Clock = std::chrono::steady_clock;
using winline::Entry;

// The folder under which the ports are listed by their serial numbers.
const char LISTED_FOLDER[] = "/dev";
const char LISTED_PREFIX[] = "tty.usbserial-";
// How often a wait for a port's bytes outside a read looks again.
constexpr DWORD LINE_WATCH_SLICE_MS = 5;
// The room of the driver's buffers asked for; a reply is a few hundred bytes.
constexpr DWORD QUEUE_BYTES = 4096;
// The time a write may take per byte beyond its silence bound: a byte takes
// 0.04 ms at 230400 bit/s, so a millisecond is ample.
constexpr DWORD WRITE_MS_PER_BYTE = 1;
// What an overlapped call's own wait allows beyond the port's time-outs,
// which should always end it first.
constexpr DWORD CALL_MARGIN_MS = 1000;

std::wstring widened(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  if (size > 0)
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
  return wide;
}

std::string narrowed(const std::wstring& text) {
  std::string plain;
  for (const wchar_t c : text) plain += c < 0x80 ? static_cast<char>(c) : '?';
  return plain;
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  return text.size() >= length && ::_strnicmp(text.c_str(), prefix, length) == 0;
}

// "COM5" from "COM5", "\\.\COM5" or "//./COM5"; empty for anything else.
std::wstring portOfName(const std::string& path) {
  std::string name = path;
  if (startsWithNoCase(name, "\\\\.\\") || startsWithNoCase(name, "//./")) name = name.substr(4);
  if (name.size() < 4 || !startsWithNoCase(name, "COM")) return {};
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return {};
  }
  return L"COM" + widened(name.substr(3));
}

struct ListedPort {
  std::string serial;
  std::wstring port;
};

// The USB serial number in a device instance id such as
// "USB\VID_0403&PID_6001\QZ12AB34" or "FTDIBUS\VID_0403+PID_6001+QZ12AB34A\0000":
// the first part after the bus name, the vendor and the product that is
// letters and digits only (at least four). Empty when there is none. An id
// the system made up ("6&2A3B4C&0&0000") may give a part that is no serial
// number; the scan takes only those of a generator ("QZ...").
std::string serialOfInstance(const std::wstring& id) {
  const std::string text = narrowed(id);
  std::string part;
  int parts = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\\';
    if (c != '\\' && c != '+' && c != '&') {
      part += c;
      continue;
    }
    if (parts > 0 && !startsWithNoCase(part, "VID_") && !startsWithNoCase(part, "PID_") &&
        !startsWithNoCase(part, "MI_") && part.size() >= 4 && isPlainSerial(part.c_str()))
      return part;
    part.clear();
    ++parts;
  }
  return {};
}

// The serial number of a port's device: that of its USB device (the port's
// parent, "USB\VID_...\<serial>"), whose id carries the serial number as the
// adapter reports it; else what the port's own id carries (a bus driver may
// add a letter for the adapter's channel there).
std::string serialOfPort(HDEVINFO set, SP_DEVINFO_DATA& device) {
  DEVINST parent = 0;
  wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
  if (::CM_Get_Parent(&parent, device.DevInst, 0) == CR_SUCCESS &&
      ::CM_Get_Device_IDW(parent, id, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS &&
      startsWithNoCase(narrowed(id), "USB\\")) {
    const std::string serial = serialOfInstance(id);
    if (!serial.empty()) return serial;
  }
  if (!::SetupDiGetDeviceInstanceIdW(set, &device, id, MAX_DEVICE_ID_LEN, nullptr)) return {};
  return serialOfInstance(id);
}

// The present serial ports and the USB serial numbers of their devices.
std::vector<ListedPort> listedPorts() {
  // GUID_DEVINTERFACE_COMPORT, written out so that no header must define it.
  static const GUID COMPORT_INTERFACE = {
      0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
  std::vector<ListedPort> ports;
  const HDEVINFO set = ::SetupDiGetClassDevsW(&COMPORT_INTERFACE, nullptr, nullptr,
                                              DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return ports;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; ::SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    const std::string serial = serialOfPort(set, device);
    if (serial.empty()) continue;
    const HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) continue;
    wchar_t name[64] = {};
    DWORD size = sizeof name - sizeof name[0];
    DWORD type = 0;
    const LONG read =
        ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
    ::RegCloseKey(key);
    const std::wstring port = read == ERROR_SUCCESS && type == REG_SZ ? name : L"";
    if (!portOfName(narrowed(port)).empty()) ports.push_back({serial, portOfName(narrowed(port))});
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return ports;
}

// "tty.usbserial-<serial>" in the listed folder: its serial; else empty.
std::string listedSerial(const std::string& path) {
  const std::string folder = std::string(LISTED_FOLDER) + "/";
  if (deviceFolder() != LISTED_FOLDER || path.compare(0, folder.size(), folder) != 0) return {};
  const std::string name = path.substr(folder.size());
  if (name.compare(0, sizeof LISTED_PREFIX - 1, LISTED_PREFIX) != 0) return {};
  return name.substr(sizeof LISTED_PREFIX - 1);
}

// The port path names: directly, or through its serial number; empty when
// it names none (found tells whether it was a port's name at all).
std::wstring portOfPath(const std::string& path, bool& portName) {
  std::wstring port = portOfName(path);
  portName = !port.empty();
  if (portName) return port;
  const std::string serial = listedSerial(path);
  if (serial.empty()) return {};
  portName = true;
  for (const ListedPort& listed : listedPorts()) {
    if (listed.serial == serial) return listed.port;
  }
  return {};
}

std::shared_ptr<Entry> lineOf(int fd) {
  std::shared_ptr<Entry> entry = winline::entryOf(fd);
  return entry && entry->kind == Entry::Kind::Line ? entry : nullptr;
}

void setTimeouts(Entry& entry, const COMMTIMEOUTS& wanted) {
  const COMMTIMEOUTS& now = entry.timeouts;
  if (entry.timeoutsSet && now.ReadIntervalTimeout == wanted.ReadIntervalTimeout &&
      now.ReadTotalTimeoutMultiplier == wanted.ReadTotalTimeoutMultiplier &&
      now.ReadTotalTimeoutConstant == wanted.ReadTotalTimeoutConstant &&
      now.WriteTotalTimeoutMultiplier == wanted.WriteTotalTimeoutMultiplier &&
      now.WriteTotalTimeoutConstant == wanted.WriteTotalTimeoutConstant)
    return;
  COMMTIMEOUTS copy = wanted;
  entry.timeoutsSet = ::SetCommTimeouts(entry.handle, &copy) != 0;
  entry.timeouts = wanted;
}

DWORD boundedMs(long ms, DWORD atMost) {
  return static_cast<DWORD>(std::clamp<long>(ms, 1, static_cast<long>(atMost)));
}

// A read returns at once with what has arrived; with nothing there it waits
// for the first byte at most silenceMs (0: not at all).
void setReadTimeouts(Entry& entry, int silenceMs) {
  COMMTIMEOUTS wanted = entry.timeouts;
  wanted.ReadIntervalTimeout = MAXDWORD;
  wanted.ReadTotalTimeoutMultiplier = silenceMs > 0 ? MAXDWORD : 0;
  wanted.ReadTotalTimeoutConstant = silenceMs > 0 ? boundedMs(silenceMs, MAXDWORD - 1) : 0;
  setTimeouts(entry, wanted);
}

void setWriteTimeouts(Entry& entry, int silenceMs) {
  COMMTIMEOUTS wanted = entry.timeouts;
  wanted.WriteTotalTimeoutMultiplier = WRITE_MS_PER_BYTE;
  wanted.WriteTotalTimeoutConstant = boundedMs(silenceMs, MAXDWORD / 2);
  setTimeouts(entry, wanted);
}

// What one overlapped call came to.
struct Call {
  enum class End { Done, TimedOut, Cancelled, Gone, Failed };
  End end = End::Failed;
  DWORD bytes = 0;
};

Call::End endOf(DWORD error) {
  switch (winline::lineError(error)) {
    case winline::LineError::TimedOut:
      return Call::End::TimedOut;
    case winline::LineError::Gone:
      return Call::End::Gone;
    case winline::LineError::Failed:
      break;
  }
  return Call::End::Failed;
}

// One overlapped read (into readInto) or write (from writeFrom), waited
// for at most boundMs beside the cancel. An unfinished call is cancelled and
// waited for to its end, so that the buffer is never touched after it returns.
Call overlappedCall(HANDLE handle, unsigned char* readInto, const unsigned char* writeFrom,
                    DWORD count, DWORD boundMs, const LineCancel* cancel) {
  Call call;
  OVERLAPPED overlapped{};
  overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) return call;
  const BOOL started = readInto ? ::ReadFile(handle, readInto, count, nullptr, &overlapped)
                                : ::WriteFile(handle, writeFrom, count, nullptr, &overlapped);
  const DWORD startError = started ? ERROR_SUCCESS : ::GetLastError();
  if (!started && startError != ERROR_IO_PENDING) {
    call.end = endOf(startError);
    ::CloseHandle(overlapped.hEvent);
    return call;
  }
  const HANDLE cancelled = winline::cancelEvent(cancel);
  const HANDLE events[2] = {overlapped.hEvent, cancelled};
  const DWORD woken = ::WaitForMultipleObjects(cancelled ? 2 : 1, events, FALSE, boundMs);
  if (woken == WAIT_OBJECT_0) {
    if (::GetOverlappedResult(handle, &overlapped, &call.bytes, FALSE)) {
      call.end = Call::End::Done;
    } else {
      call.end = endOf(::GetLastError());
    }
  } else {
    ::CancelIoEx(handle, &overlapped);
    // The call may have ended meanwhile: what it moved counts.
    if (::GetOverlappedResult(handle, &overlapped, &call.bytes, TRUE)) {
      call.end = Call::End::Done;
    } else {
      const DWORD error = ::GetLastError();
      call.end = error == ERROR_OPERATION_ABORTED ? Call::End::TimedOut : endOf(error);
    }
    if (woken == WAIT_OBJECT_0 + 1) call.end = Call::End::Cancelled;
  }
  ::CloseHandle(overlapped.hEvent);
  return call;
}

// Whether path is there as a file or folder of the file system; folder set
// for a folder.
bool fileThere(const std::string& path, bool& folder) {
  const DWORD attributes = ::GetFileAttributesW(widened(path).c_str());
  folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return attributes != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int millisecondsLeft(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, std::numeric_limits<int>::max()));
}

// A socket is watched through its event (WSAEventSelect) beside the
// cancel's, and what it is ready for is then asked with WSAPoll. A serial
// port has no readiness of its own: its reads wait inside the read call
// (readNode); here it is looked at in short slices for bytes that wait.
int waitFor(int fd, short events, int timeoutMs, const LineCancel* cancel) {
  const std::shared_ptr<Entry> entry = winline::entryOf(fd);
  if (!entry || entry->kind == Entry::Kind::Busy) return POLLNVAL;
  const HANDLE cancelled = winline::cancelEvent(cancel);
  const auto deadline = timeoutMs < 0 ? Clock::time_point::max()
                                      : Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (entry->kind == Entry::Kind::Line) {
    for (;;) {
      DWORD errors = 0;
      COMSTAT status{};
      if (!::ClearCommError(entry->handle, &errors, &status)) return POLLERR | POLLHUP;
      int ready = (events & POLLOUT) != 0 ? POLLOUT : 0;
      if ((events & POLLIN) != 0 && status.cbInQue > 0) ready |= POLLIN;
      if (ready != 0) return ready;
      const int left = millisecondsLeft(deadline);
      if (left == 0) return 0;
      const DWORD slice = std::min<DWORD>(LINE_WATCH_SLICE_MS, static_cast<DWORD>(left));
      if (cancelled ? ::WaitForSingleObject(cancelled, slice) == WAIT_OBJECT_0
                    : (::Sleep(slice), false))
        return WAIT_CANCELLED;
    }
  }
  const long selected = ((events & POLLIN) != 0 ? FD_READ | FD_CLOSE : 0) |
                        ((events & POLLOUT) != 0 ? FD_WRITE | FD_CONNECT | FD_CLOSE : 0);
  for (;;) {
    WSAPOLLFD polled{entry->socket, events, 0};
    if (::WSAPoll(&polled, 1, 0) < 0) {
      errno = EIO;
      return -1;
    }
    if (polled.revents != 0) return polled.revents;
    if (::WSAEventSelect(entry->socket, entry->socketEvent, selected) != 0) {
      errno = EIO;
      return -1;
    }
    const int left = millisecondsLeft(deadline);
    if (left == 0 && timeoutMs >= 0) return 0;
    const HANDLE watched[2] = {entry->socketEvent, cancelled};
    const DWORD woken = ::WaitForMultipleObjects(cancelled ? 2 : 1, watched, FALSE,
                                                 timeoutMs < 0 ? INFINITE : left);
    if (woken == WAIT_OBJECT_0 + 1) return WAIT_CANCELLED;
    if (woken == WAIT_TIMEOUT) return 0;
    if (woken != WAIT_OBJECT_0) {
      errno = EIO;
      return -1;
    }
    WSANETWORKEVENTS happened{};
    if (::WSAEnumNetworkEvents(entry->socket, entry->socketEvent, &happened) != 0) {
      errno = EIO;
      return -1;
    }
    // A connection that failed shows here even where WSAPoll does not report it.
    if ((happened.lNetworkEvents & FD_CONNECT) != 0 && happened.iErrorCode[FD_CONNECT_BIT] != 0)
      return POLLOUT | POLLERR;
  }
}

int openNode(const char* path) {
  bool portName = false;
  const std::wstring port = portOfPath(path, portName);
  if (port.empty()) {
    bool folder = false;
    if (portName || !fileThere(path, folder)) {
      errno = ENOENT;
    } else {
      errno = folder ? EISDIR : ENODEV;
    }
    return -1;
  }
  // This program has the port open already (a monitored run keeps it between
  // its polls): a second open of it shares that handle, since the port opens
  // only once, and gets a lock of its own as a second open would.
  if (const std::shared_ptr<Entry> held = winline::lineOnPort(port)) {
    HANDLE shared = INVALID_HANDLE_VALUE;
    if (!::DuplicateHandle(::GetCurrentProcess(), held->handle, ::GetCurrentProcess(), &shared, 0,
                           FALSE, DUPLICATE_SAME_ACCESS)) {
      errno = EIO;
      return -1;
    }
    Entry entry;
    entry.handle = shared;
    entry.open = std::make_shared<winline::PortOpen>();
    entry.open->port = port;
    return winline::addEntry(entry);
  }
  HANDLE handle = ::CreateFileW((L"\\\\.\\" + port).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  Entry entry;
  entry.open = std::make_shared<winline::PortOpen>();
  entry.open->port = port;
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
      // The port is open elsewhere: the open that shares nothing is the lock
      // on Windows. The descriptor stands for that: its lock is never taken.
      entry.kind = Entry::Kind::Busy;
      return winline::addEntry(entry);
    }
    errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EIO;
    return -1;
  }
  DCB state{};
  state.DCBlength = sizeof state;
  if (::GetFileType(handle) != FILE_TYPE_CHAR || !::GetCommState(handle, &state)) {
    ::CloseHandle(handle);
    errno = ENOTTY;
    return -1;
  }
  entry.handle = handle;
  return winline::addEntry(entry);
}

std::string openNodeFailureText(int error) {
  switch (error) {
    case EISDIR:
      return "not a serial device (a folder)";
    case ENODEV:
      return "not a serial device (no character device)";
    case ENOTTY:
      return "not a serial device (no terminal line)";
    default:
      return std::strerror(error);
  }
}

std::string openProblem(const char* path) {
  const int fd = openNode(path);
  if (fd < 0) return openNodeFailureText(errno);
  closeNode(fd);
  return {};
}

// A serial port has no permissions of a user's own on Windows: openNode
// never fails for them, and a port another program holds opens as busy.
bool deniedByPermission(int error) {
  return error == EACCES || error == EPERM;
}

void closeNode(int fd) {
  const std::shared_ptr<Entry> entry = winline::removeEntry(fd);
  if (!entry) return;
  if (entry->kind == Entry::Kind::Line && entry->handle != INVALID_HANDLE_VALUE)
    ::CloseHandle(entry->handle);
  if (entry->kind == Entry::Kind::Socket) {
    if (entry->socket != INVALID_SOCKET) ::closesocket(entry->socket);
    if (entry->socketEvent != WSA_INVALID_EVENT) ::WSACloseEvent(entry->socketEvent);
  }
}

bool hasCallOutNodes() {
  return false;
}

bool exists(const char* path) {
  bool portName = false;
  const std::wstring port = portOfPath(path, portName);
  if (!port.empty()) {
    wchar_t target[512];
    if (::QueryDosDeviceW(port.c_str(), target, 512) != 0) return true;
    // Not every system lists each port as a DOS device (Wine's ports linked
    // to a terminal are not listed): a port that opens for no access at all,
    // or that is only refused because it is open elsewhere, is there.
    HANDLE probe = ::CreateFileW((L"\\\\.\\" + port).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      ::CloseHandle(probe);
      return true;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
  }
  bool folder = false;
  return !portName && fileThere(path, folder);
}

// The line as the generator wants it: 230400 bit/s 8N1, no flow control of
// any kind (DTR and RTS raised, as an open raises them elsewhere, but no
// handshake on them), no character replaced, and errors that do not stop
// the port until they are cleared.
void setUpLine(int fd) {
  const std::shared_ptr<Entry> entry = lineOf(fd);
  if (!entry) return;
  ::SetupComm(entry->handle, QUEUE_BYTES, QUEUE_BYTES);
  DCB state{};
  state.DCBlength = sizeof state;
  ::GetCommState(entry->handle, &state);
  state.BaudRate = 230400;
  state.ByteSize = 8;
  state.Parity = NOPARITY;
  state.StopBits = ONESTOPBIT;
  state.fBinary = TRUE;
  state.fParity = FALSE;
  state.fOutxCtsFlow = FALSE;
  state.fOutxDsrFlow = FALSE;
  state.fDtrControl = DTR_CONTROL_ENABLE;
  state.fDsrSensitivity = FALSE;
  state.fTXContinueOnXoff = TRUE;
  state.fOutX = FALSE;
  state.fInX = FALSE;
  state.fErrorChar = FALSE;
  state.fNull = FALSE;
  state.fRtsControl = RTS_CONTROL_ENABLE;
  state.fAbortOnError = FALSE;
  ::SetCommState(entry->handle, &state);
}

// A second descriptor of the same open: it keeps the port open, and with it
// the lock, when fd is closed. Only a serial port is duplicated.
int duplicate(int fd) {
  const std::shared_ptr<Entry> entry = lineOf(fd);
  if (!entry) return -1;
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!::DuplicateHandle(::GetCurrentProcess(), entry->handle, ::GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS))
    return -1;
  Entry second;
  second.handle = copy;
  second.open = entry->open;
  return winline::addEntry(second);
}

std::vector<std::string> folderEntries(const std::string& folder, bool& opened) {
  std::vector<std::string> names;
  if (folder == LISTED_FOLDER && deviceFolder() == LISTED_FOLDER) {
    opened = true;
    for (const ListedPort& listed : listedPorts()) names.push_back(LISTED_PREFIX + listed.serial);
    return names;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(widened(folder + "\\*").c_str(), &found);
  opened = search != INVALID_HANDLE_VALUE;
  if (!opened) return names;
  do {
    const std::wstring name = found.cFileName;
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(size, 1)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, &text[0], size, nullptr, nullptr);
    text.resize(std::strlen(text.c_str()));
    names.push_back(text);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

Transfer readNode(int fd, void* buffer, std::size_t count, int silenceMs, long maxCalls,
                  const LineCancel* cancel) {
  Transfer result;
  const std::shared_ptr<Entry> entry = lineOf(fd);
  if (!entry) {
    result.failed = true;
    return result;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  setReadTimeouts(*entry, silenceMs);
  const DWORD bound =
      boundedMs(std::max(silenceMs, 0) + static_cast<long>(CALL_MARGIN_MS), MAXDWORD - 1);
  long calls = 0;
  while (result.count < count && calls < maxCalls) {
    ++calls;
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(count - result.count, QUEUE_BYTES));
    const Call call =
        overlappedCall(entry->handle, out + result.count, nullptr, wanted, bound, cancel);
    result.count += call.bytes;
    if (call.end == Call::End::Cancelled) {
      result.failed = true;
      result.cancelled = true;
      break;
    }
    if (call.end == Call::End::Gone || call.end == Call::End::Failed) {
      result.failed = true;
      result.lineGone = call.end == Call::End::Gone;
      break;
    }
    // Nothing within the silence bound: a short read.
    if (call.bytes == 0) break;
  }
  return result;
}

Transfer writeNode(int fd, const void* bytes, std::size_t count, int silenceMs,
                   const LineCancel* cancel) {
  Transfer result;
  const std::shared_ptr<Entry> entry = lineOf(fd);
  if (!entry) {
    result.failed = true;
    return result;
  }
  setWriteTimeouts(*entry, silenceMs);
  const auto* in = static_cast<const unsigned char*>(bytes);
  while (result.count < count) {
    const DWORD offered = static_cast<DWORD>(std::min<std::size_t>(count - result.count, 1u << 20));
    const DWORD bound = boundedMs(
        std::max(silenceMs, 0) + static_cast<long>(offered) * static_cast<long>(WRITE_MS_PER_BYTE) +
            static_cast<long>(CALL_MARGIN_MS),
        MAXDWORD - 1);
    const Call call =
        overlappedCall(entry->handle, nullptr, in + result.count, offered, bound, cancel);
    result.count += call.bytes;
    if (call.end == Call::End::Cancelled) {
      result.failed = true;
      result.cancelled = true;
      break;
    }
    // A write that took fewer bytes than offered ran into its time-out.
    if (call.end != Call::End::Done || call.bytes < offered) {
      result.failed = true;
      result.lineGone = call.end == Call::End::Gone;
      break;
    }
  }
  return result;
}

// Only what has been received: bytes on their way out are not thrown away.
void discardInput(int fd) {
  if (const std::shared_ptr<Entry> entry = lineOf(fd)) ::PurgeComm(entry->handle, PURGE_RXCLEAR);
}

}  // namespace nodecalls
