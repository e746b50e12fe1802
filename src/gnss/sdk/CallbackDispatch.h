#pragma once

namespace PRV7SDK {

class MPIApiCallbacks;
namespace MPI {
class MPIMessage;
}

// The dispatcher's table: the notification's callback number selects the
// subscription tested, the decoder and the callback. Every value starts at
// zero; what the decoder leaves (a wrong count, a value out of range) is
// passed as it stands. Numbers without a row are dropped.
void DeliverNotification(MPIApiCallbacks& callbacks, const MPI::MPIMessage& message);

} // namespace PRV7SDK
