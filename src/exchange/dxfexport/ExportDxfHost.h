#pragma once
// What the DXF export dialog needs of the program: its settings record and
// settings file, the DXF writer on the project's drawing collection and the
// drawing converter. The application fills it in, tests give their own.

#include <QString>

#include "exchange/dxfexport/DxfExportSettings.h"

class CExportDxfHost
{
public:
    virtual ~CExportDxfHost() = default;
    virtual DxfExportSettings GetDxfExportSettings() const = 0;
    virtual void SetDxfExportSettings(const DxfExportSettings& settings) = 0;
    // Writes the program settings file; 1 written.
    virtual int SaveSettings() = 0;
    // Writes the job as a DXF file with those choices and the text height as
    // typed; 1 written, 0 not (an earlier file is then left as it was).
    virtual int WriteDxf(const QString& path, const DxfExportSettings& settings, const QString& textHeight) = 0;
    // A free temporary DXF name for the chosen DWG, in its folder; false
    // when the name gives none.
    virtual bool MakeTempDxfPath(const QString& chosen, QString* dxf) = 0;
    // Converts the DXF into the DWG (whose path may get ".dwg"); 1 done, 0
    // with the converter's reason in message.
    virtual int ConvertDxfToDwg(const QString& dxf, QString* dwg, QString* message) = 0;
};
