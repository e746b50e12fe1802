#pragma once

class CQuorvexApp;

// Labels the job's points on the map after each full redraw, from the display
// and staking settings.
void InstallPointLabelHost(CQuorvexApp* app);
