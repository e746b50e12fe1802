#pragma once

#include <QString>

class CCoordAv_CollectionManager;
class CQuorvexApp;
class CSaveRawHelper;
class Pnt;
class Shot;

void InstallCoordAvHost(CQuorvexApp* app, CCoordAv_CollectionManager* manager);
// The store screen for a measured observation that may be averaged; see
// TraverseCtrlHost::storeWithHelper.
int StorePointWithHelper(CQuorvexApp* app, Pnt& point, int flags, Shot* shot, int* sideShot, CSaveRawHelper* helper,
                         const QString& caption = QString());
