#pragma once

class CQuorvexApp;

// Connects the instrument choice and reconnect dialogs to the program.
void InstallInstrumentChoiceHost(CQuorvexApp* app);
void RemoveInstrumentChoiceHost();

// The raw-file note "Instrument Selected: Type=..,Profile=..,Model=.." of the
// current instrument; none for types without an instrument.
void LogInstrumentSelection(CQuorvexApp* app);
