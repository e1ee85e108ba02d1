#pragma once
// The exclusive lock on an open serial port by which the link library holds its port, and by which
// the port list tells a port in use.

namespace qel {

// Takes the lock on fd without blocking. A program that only checks whether a port is free holds
// the lock too, for an instant: the lock is tried again for a tenth of a second before the port
// counts as in use. False when another still holds it (errno EWOULDBLOCK) or it cannot be taken.
bool lockSerialPort(int fd);

} // namespace qel
