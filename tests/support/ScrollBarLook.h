#pragma once
// What a person reads off a vertical scroll bar: the colour in the middle of
// its thumb and in the middle of the trough left below (or above) it, taken
// from the bar as it paints itself.

#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace qvtest {

struct ScrollBarLook
{
    QRect thumb, trough;
    int thumbGrey = -1, troughGrey = -1;
};

inline ScrollBarLook LookOf(QScrollBar* bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    opt.subControls = QStyle::SC_All;
    ScrollBarLook look;
    look.thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    // The longer of the two pieces of groove beside the thumb.
    const QRect above(groove.left(), groove.top(), groove.width(), look.thumb.top() - groove.top());
    const QRect below(groove.left(), look.thumb.bottom() + 1, groove.width(), groove.bottom() - look.thumb.bottom());
    look.trough = above.height() >= below.height() ? above : below;
    const QImage img = bar->grab().toImage();
    const auto grey = [&img](const QRect& r) {
        return r.height() > 0 && img.rect().contains(r.center()) ? qGray(img.pixel(r.center())) : -1;
    };
    look.thumbGrey = grey(look.thumb);
    look.troughGrey = grey(look.trough);
    return look;
}

} // namespace qvtest
