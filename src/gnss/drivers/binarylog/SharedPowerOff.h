#pragma once

class G2Base;

// The PowerOff body of drivers whose receivers have nothing to power down:
// stop 1 stops the output and fails when that failed; anything else is 1.
int SharedPowerOff(G2Base& driver, int stop);
