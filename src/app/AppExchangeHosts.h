/*
 * Declares two adapters that the import and export dialogs call through their base interfaces;
 * each holds just the application pointer and looks up the job's objects when called.
 */
#pragma once
// The program's side of the coordinate import and the DXF export dialogs.

#include "exchange/dxfexport/ExportDxfHost.h"
#include "exchange/import/ImportXyzHost.h"

class CQuorvexApp;

class AppImportXyzHost : public CImportXyzHost
{
public:
    explicit AppImportXyzHost(CQuorvexApp* app) : m_app(app) {}
    CSvPnts* Points() override;
    CTDSRaw* RawFile() override;
    CGPSPosition* Position() override;
    CSurveyUtility* Utility() override;
    void SetNextPointId(const QString& id) override;
    CWnd* ProgressParent() override;

private:
    // Not owned; the application must outlive this host.
    CQuorvexApp* m_app;
};

class AppExportDxfHost : public CExportDxfHost
{
public:
    explicit AppExportDxfHost(CQuorvexApp* app) : m_app(app) {}
    DxfExportSettings GetDxfExportSettings() const override;
    void SetDxfExportSettings(const DxfExportSettings& settings) override;
    int SaveSettings() override;
    // Returns 0 when the job has no DXF writer, otherwise the writer's own result.
    int WriteDxf(const QString& path, const DxfExportSettings& settings, const QString& textHeight) override;
    bool MakeTempDxfPath(const QString& chosen, QString* dxf) override;
    int ConvertDxfToDwg(const QString& dxf, QString* dwg, QString* message) override;

private:
    CQuorvexApp* m_app;
};
