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

// A new position from the receiver: not tilt-corrected yet; corrected when
// the driver has a tilt sensor, the bubble is on and tilt is not suppressed.
void ApplyPositionTilt(G2Base& driver, G2DataPosition& position);
