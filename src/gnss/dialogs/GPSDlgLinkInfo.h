#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <utility>

#include "gnss/core/G2Data.h"
#include "gnss/dialogs/GnssGridDialog.h"

class G2;
class G2Base;

// The live status of the correction link: a read-only two-column grid whose
// rows the driver's link-information mask chooses, or for the satellite
// services (link types 32, 512, 64, 2048) fixed layouts by the receiver's
// make and the profile's HP option. A one-second timer asks
// the driver for fresh status (on the driver's request thread, never waiting
// for the reply) and rewrites the cells whose text changed.
class CGPSDlgLinkInfo : public CGnssGridDialog
{
public:
    static constexpr UINT Template = 480;
    static constexpr UINT FirstTickMs = 250, TickMs = 1000;
    static constexpr int TextTitle = 26732, TextPlaceholder = 26745, TextTransformationWait = 16647;
    static constexpr int TextAge = 26747;
    static constexpr int TextRequestedMhz = 26778, TextTrackedMhz = 26779, TextDataRate = 26780;
    static constexpr int TextSignalLevel = 26781, TextLevel = 26782, TextStationN = 26772;
    static constexpr int TextFlagOn = 35552, TextFlagOff = 35553, TextValuePair = 35556;
    // Makes with layouts of their own (the model id's upper 16 bits).
    static constexpr std::uint32_t MakeHemisphere = 0x40000, MakePirella = 0x10000, MakeNovAtel = 0x800000;

    // One row of a layout: a label, its value, whether it heads a group and
    // whether an empty value shows the placeholder.
    struct Row
    {
        QString label;
        QString value;
        bool header = false;
        bool placeholder = false;
    };

    explicit CGPSDlgLinkInfo(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgLinkInfo() override;

    // Runs the dialog for a link type; with transformationWait 1 it watches
    // for the RTCM transformation messages after a link change.
    int DoModalForLink(int linkType, int transformationWait);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT id) override;

    // One tick: the status request, then the rows from the published data.
    void RefreshRows();
    // Writes a cell only when its text changes.
    void SetCellText(int row, int col, const QString& text, int placeholder);

    // The rows of the generic layout for these data and this driver (its
    // mask is asked for each group).
    QList<Row> GenericRows(const G2Data& data, G2Base& driver) const;
    // The fixed layouts of the satellite services: link types 32 and 512 by
    // make and HP option, 64, and the service layout of 2048.
    QList<Row> LBandRows(const G2DataLBandInfo& info, std::uint32_t make, bool hp) const;
    QList<Row> Layout64Rows(const G2DataLBandInfo& info) const;
    QList<Row> ServiceRows(const G2DataLBandInfo& info) const;

    int LinkType() const { return m_linkType; }
    bool RowsBuilt() const { return !m_rowsDirty; }
    // How often the grid was rebuilt and cells were written.
    int Builds() const { return m_builds; }
    int Writes() const { return m_writes; }
    // The requests handed to the driver, and those refused because the
    // previous one still ran.
    int RequestsPosted() const { return m_posted; }
    int RequestsSkipped() const { return m_skipped; }

private:
    QList<Row> LayoutRows(const G2Data& data, G2Base& driver) const;
    void PostStatusRequest(G2Base& driver);

    G2Data m_snapshot;
    G2& m_g2;
    int m_rowsDirty = 1;
    int m_linkType = 0;
    int m_transformationWait = 0;
    int m_builds = 0;
    int m_writes = 0;
    int m_posted = 0;
    int m_skipped = 0;
};

// A text used as a format with receiver values: each "{name}" is replaced
// by its value, so a value can never be read as a directive.
QString G2FillText(QString text, const QList<std::pair<QString, QString>>& values);
