#pragma once

#include "tools/lx/AutomapObject.h"
#include "tools/lx/LXStream.h"

class FeatureControl;

// One code of the project's automap library: its line of the library file,
// held as text with at least FieldCount comma-separated fields, the code's
// feature definition (not owned) and the style segment the code's points
// and figures draw with.
class AutomapObjectQV : public AutomapObject
{
public:
    static constexpr int FieldCount = 32;
    // Record fields this entry writes (numbered from 1).
    enum Field {
        FieldDescription = 2, FieldConnect = 12, FieldLineLayer = 13, FieldLineColour = 15, FieldSymbol = 21,
        FieldSymbolScale = 22, FieldSymbolColour = 23, FieldExcludeFromSurface = 24
    };
    // Where the codes' style segments live.
    static const char* const StyleLibrary;
    // The style of the feature for points without a code (the feature-code
    // document's first feature); the job's uncoded points are drawn under it.
    static constexpr const char* NoCodeStyle = "?style library/featurecodes/nocode";

    explicit AutomapObjectQV(Object* parent = nullptr) : AutomapObject(parent) {}
    ~AutomapObjectQV() override;
    void toXml(FStream&) const override {}

    FeatureControl* GetFeature() const { return m_feature; }
    void SetFeature(FeatureControl* feature) { m_feature = feature; }

    // Stores the line without its line end, padded with commas to
    // FieldCount fields; longer records keep all their fields.
    void SetRecord(const QString& line);
    QString GetRecord() const { return m_record; }
    int GetFieldCount() const;
    // Position of field n (from 1) in the record; -1 when it has fewer.
    int GetFieldStart(int n) const;
    QString GetField(int n) const;
    // Replaces field n. Commas and line breaks become blanks and double
    // quotes are dropped, since the file has no quoting and they would shift
    // the later columns. 0 when the record has no field n.
    int SetField(int n, const QString& text);
    int SetFieldInt(int n, int value) { return SetField(n, QString::asprintf("%d", value)); }
    int SetFieldFloat(int n, float value) { return SetField(n, QString::asprintf("%f", double(value))); }
    int SetFieldText(int n, const QString& text) { return SetField(n, text); }
    // What SetField makes of a text.
    static QString FieldText(const QString& text);

    // Makes the style segment "csvrec<number>" and applies the feature's
    // symbol, scale and colours to it. 0 without a feature.
    int CreateStyle(const QString& code);
    int GetStyleNumber() const { return m_styleNumber; }

    // Change the feature and the style; 1 when the value is accepted.
    int ApplySymbolScale(float scale);   // 0 < scale <= 9.99
    int ApplySymbol(int symbol);         // outside 0-26 draws as 10
    int ApplySymbolColour(int colour);   // colour index <= 255
    int ApplyLineColour(int colour);     // colour index <= 255

    // The attribute dialog's setters: each changes the feature and the
    // record and saves the library; the first four only when accepted.
    int SetSymbolScale(float scale);
    int SetSymbol(int symbol);
    int SetSymbolColour(int colour);
    int SetLineColour(int colour);
    int SetConnect(int on);
    int SetExcludeFromSurface(int on);
    int SetLineLayer(const QString& layer);
    int SetDescription(const QString& text);

    // Writes fields 22, 21, 23, 15, 12, 13 and 24 from the feature.
    void UpdateFromFeature();

    // Drops the style segment.
    int CacheUnload() override;

    // The kit's marker glyph of a symbol number (out of range: that of 10).
    static QString MarkerGlyph(int symbol);
    // The screen-scaling service's whole factor, at least 1.
    static int ScreenScaleFactor();
    // The colour index a style draws colour c in on the current map.
    static int DrawnColour(int colour);

private:
    int ApplyColour(int colour, const char* types);
    // Writes the field and saves the library when the value was accepted.
    int Commit(int accepted, int field, const QString& value);
    int SaveLibrary();

    QString m_record;
    FeatureControl* m_feature = nullptr;
    int m_styleNumber = 0;
};
