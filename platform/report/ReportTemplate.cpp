/*
 * Builds the items of a report band, each placed in points within the band and appended in call
 * order. addMemo builds on addField and addField on addText, each adding one property to the item
 * just appended.
 */
#include "platform/report/ReportTemplate.h"

ReportBandItem &ReportBand::addText(const QRectF &rect, const QString &text, const ReportFont &font,
                                    Qt::Alignment align)
{
    ReportBandItem item;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.align = align;
    items.append(item);
    // The reference points into the vector, so finish changing the item before adding another: an
    // append may move them all.
    return items.last();
}

ReportBandItem &ReportBand::addField(const QRectF &rect, ReportValue value, const ReportFont &font,
                                     Qt::Alignment align)
{
    ReportBandItem &item = addText(rect, {}, font, align);
    item.value = std::move(value);
    return item;
}

ReportBandItem &ReportBand::addMemo(const QRectF &rect, ReportValue value, const ReportFont &font,
                                    Qt::Alignment align)
{
    ReportBandItem &item = addField(rect, std::move(value), font, align);
    item.grows = true;
    return item;
}

ReportBandItem &ReportBand::addRule(double y, double x1, double x2, double width)
{
    ReportBandItem item;
    item.kind = ReportItem::Rule;
    // The rule is stored as a filled rectangle whose height is the line's thickness.
    item.rect = QRectF(x1, y, x2 - x1, width);
    items.append(item);
    return items.last();
}
