#pragma once

class CQuorvexApp;

// Fills the transformation's and its dialogs' program services beyond the
// conversions (points, set-up, figures, menu, main window).
void InstallTransformHosts(CQuorvexApp* app);
