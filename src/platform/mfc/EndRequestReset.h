#pragma once

// Forgets an end request that has been served, for a process that runs one
// application after another (tests do). Kept out of App.h, which nearly
// every source includes.
void AfxForgetEndRequest();
