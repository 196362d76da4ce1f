#include "common/skin.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>

// The resource lives in a static library, so it has to be registered by name.
static void registerSkinResource()
{
    Q_INIT_RESOURCE(skin);
}

namespace marovia::forms {

static QString readSkinStyleSheet()
{
    registerSkinResource();
    QFile file(QStringLiteral(":/skin/skin.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString skinStyleSheet()
{
    static const QString sheet = readSkinStyleSheet();
    return sheet;
}

void applySkin(QApplication& app)
{
    // Fusion looks the same everywhere, so the skin's few rules give the same windows on
    // every system.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    // Systems without Tahoma or Arial fall back to a face that also carries Chinese.
    // Without Tahoma the program's font names the fallback face alone: the text looks
    // the same, and the start is spared the search for stand-ins of a missing face.
    const QString tahoma = QStringLiteral("Tahoma");
    const QString fallback = QStringLiteral("WenQuanYi Micro Hei");
    QFont font;
    font.setFamilies(
        QFontDatabase::hasFamily(tahoma) ? QStringList { tahoma, fallback } : QStringList { fallback });
    font.setPixelSize(12);
    app.setFont(font);
    QFont::insertSubstitutions(tahoma, { fallback });
    QFont::insertSubstitutions(QStringLiteral("Arial"), { QStringLiteral("Liberation Sans"), fallback });

    // The text colour and the font go to every widget through the palette and the
    // application font: a style sheet rule for all widgets would cost each of them a
    // font and palette of its own at start-up.
    const QColor text(0x23, 0x30, 0x3e);
    QColor placeholder = text;
    placeholder.setAlpha(128);
    QPalette palette = app.palette();
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::All, role, text);
    palette.setColor(QPalette::All, QPalette::PlaceholderText, placeholder);
    app.setPalette(palette);

    // A tooltip of no window (the tray icon's, on X11) gets the skin's colours from its
    // palette; the others take the style sheet from their control.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::All, QPalette::ToolTipBase, QColor(0xff, 0xfd, 0xf2));
    tips.setColor(QPalette::All, QPalette::ToolTipText, text);
    QToolTip::setPalette(tips);
}

} // namespace marovia::forms
