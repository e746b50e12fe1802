#pragma once

class G2Base;
class G2DataPosition;

// What the receivers with a tilt sensor share: the sensor's angles into the
// working position, and the tilt correction of each new position, both as
// the profile's electronic bubble wants them.

// Tilt X, tilt Y and heading (degrees) into the position; the tilt is kept
// only while the bubble is on. Published without a new position, with a
// notice.
void StoreSensorTilt(G2Base& driver, G2DataPosition& position, double tiltX, double tiltY, double heading);

// A position without a sensor tilt in use (no sensor, bubble off, tilt
// suppressed) is not held to a tilt limit: the record's defaults would
// refuse every epoch of it.
void ReleaseUnusedTilt(G2Base& driver, G2DataPosition& position);

// A new position from the receiver: not tilt-corrected yet; corrected when
// the driver has a tilt sensor, the bubble is on and tilt is not suppressed;
// otherwise released from the tilt limit.
void ApplyPositionTilt(G2Base& driver, G2DataPosition& position);
