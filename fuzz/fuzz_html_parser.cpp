// Feeds any bytes to the HTML label's parser. The first byte picks wrapping and the text encoding
// (UTF-8, or raw UTF-16 so that lone surrogates occur), the second the wrapping width.
#include "common/taskdialog/KW.HTML.Render.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace {

class FuzzMeasurer : public IKWTextMeasurer
{
public:
    int TextWidth(const TKWFontSpec &font, const QString &text) override
    {
        int w = 0;
        for (QChar c : text)
            w += c.unicode() == 0x200B ? 0 : (c == QLatin1Char(' ') ? 3 : 5 + (font.Style & 1));
        return w;
    }
    TKWTextMetric Metrics(const TKWFontSpec &font) override
    {
        const int h = font.Height < 0 ? -font.Height + 2 : font.Height;
        return {h, 3, 5, 9};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const int width = data[1];
    data += 2;
    size -= 2;
    const QString text = (flags & 2) ? QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2))
                                     : QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Image sources naming files would read the machine's files (and could block on a pipe).
    if (text.contains(QLatin1String("file:"), Qt::CaseInsensitive))
        return 0;

    static int argc = 1;
    static char arg0[] = "fuzz_html_parser";
    static char *argv[] = {arg0, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);
    static FuzzMeasurer measurer;
    static TKWImageList images;
    if (images.Count() == 0) {
        QImage a(3, 3, QImage::Format_RGB32);
        a.fill(Qt::red);
        images.Add(a);
        images.Add(QImage(2, 5, QImage::Format_ARGB32_Premultiplied));
    }
    TKWHTMLRender render;
    render.SetImageList(&images);
    render.SetMeasurer(&measurer);
    render.OnVariableNeeded = [](TKWHTMLRender *, const QString &name, QString &value) { value = name; };
    render.PrepareText(text, width, flags & 1);

    TKWHTMLData *d = render.Data();
    for (TKWHTMLItem *c : d->ControlsArray())
        if (!d->FArray.contains(c))
            abort();
    if (d->ItemCount() > 0 && !d->Item(0)->IsLineBreak())
        abort();
    const KWRect r{0, 0, width + 1, 200};
    for (int y = 0; y < 60; y += 7)
        ItemAt(d, QPoint(y * 3 % (width + 1), y), QPoint(0, 0), r);
    // Paint, as the label does: some documents with the fake layout, some laid out with Qt fonts.
    if (flags & 4)
        render.SetMeasurer(nullptr), render.PrepareText(text, width, flags & 1);
    QImage canvas(120, 80, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        render.SetDoubleBuffered(flags & 8);
        if (flags & 16)
            render.DrawTextEx(p, QPoint(flags >> 5, 3), r, true, clGrayText, clNone, clNone, clNone, 0, r);
        else
            render.DrawText(p, QPoint(0, 0), KWRect{1, 1, 119, 79}, clNone, r);
    }
    d = render.Data();
    render.AsText();
    d->GenerateHTML();
    int tab = 9;
    render.KeyDownTransfer(tab, Qt::NoModifier);
    render.ClickTransfer(5, 5, r);
    return 0;
}
