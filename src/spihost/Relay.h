// SPDX-License-Identifier: MIT
#pragma once
// The relay of zorvik-spi-host: the one process of the helper that holds the host's socket. It
// runs no plug-in code; the worker, which does, holds only a channel to the relay. The relay
// passes each request on to the worker and the worker's one reply back: numbered as the request
// was, with a transfer area only where a read's picture announces one, and that area checked
// (reading/SpiTransferArea.h). So plug-in code, whatever it sends on its channel and whenever,
// never speaks to the host: an answer refused, or anything the worker says between calls, ends
// the helper, and the host starts a new one.
namespace zorvik::spihelper {

// Starts the relay with the host's socket: a copy of this process, made a child of this process's
// parent (the host, which reaps it), which closes itself in (CloseInRelay) and runs RunRelay. It
// must be started while this process has one thread and before any plug-in or library of theirs
// is loaded. Its channel to this process takes the socket's descriptor number here, so the
// socket itself is gone from this process. False when the relay could not be started (the socket
// is then still here).
bool StartRelay(int hostSocket);

// The relay's work, until the host or the worker goes, or the worker breaks the turn.
void RunRelay(int hostSocket, int workerSocket);

}  // namespace zorvik::spihelper
