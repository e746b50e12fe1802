#pragma once

// Fills the observation bar's services from the program and registers the
// bar for its slot; Remove puts both back.
void InstallObservationToolbar();
void RemoveObservationToolbar();
