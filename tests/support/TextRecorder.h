#pragma once
// A paint device that keeps the texts drawn on it, nothing else: each text
// with the box its font gives it, turned and moved as the painter had it, in
// the device's pixels. What a map paints can be read back as a person reads
// it: which labels show and whether any run into each other.

#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextItem>

struct DrawnText
{
    QString text;
    QPolygonF box;
};

class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size = QSize(640, 480)) : m_size(size), m_engine(this) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<DrawnText> drawn;

    QStringList texts() const
    {
        QStringList out;
        for (const DrawnText& d : drawn)
            out << d.text;
        return out;
    }
    // Pairs of drawn texts whose boxes overlap, as "a / b".
    QStringList overlaps() const
    {
        QStringList out;
        for (qsizetype i = 0; i < drawn.size(); ++i)
            for (qsizetype j = i + 1; j < drawn.size(); ++j)
                if (drawn[i].box.intersects(drawn[j].box))
                    out << drawn[i].text + QStringLiteral(" / ") + drawn[j].text;
        return out;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder* owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // Lines, shapes and images are passed over: only texts are kept.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // p is on the baseline; the box reaches the font's ascent above
            // it and its descent below.
            const QFontMetricsF fm(item.font());
            const QRectF box(p.x(), p.y() - fm.ascent(), fm.horizontalAdvance(item.text()), fm.height());
            const QTransform t = painter() ? painter()->combinedTransform() : QTransform();
            m_owner->drawn.append({item.text(), t.map(QPolygonF(box))});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* m_owner;
    };
    QSize m_size;
    mutable Engine m_engine;
};
