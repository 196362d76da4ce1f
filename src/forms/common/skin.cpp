#include "common/skin.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QStyleFactory>

// The resource lives in a static library, so it has to be registered by name.
static void registerSkinResource()
{
    Q_INIT_RESOURCE(skin);
}

namespace marovia::forms {

QString skinStyleSheet()
{
    registerSkinResource();
    QFile file(QStringLiteral(":/skin/skin.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void applySkin(QApplication& app)
{
    // Fusion looks the same everywhere, so the skin's few rules give the same windows on
    // every system.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    // Systems without Tahoma or Arial fall back to a face that also carries Chinese.
    QFont font;
    font.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei") });
    font.setPixelSize(12);
    app.setFont(font);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), { QStringLiteral("WenQuanYi Micro Hei") });
    QFont::insertSubstitutions(QStringLiteral("Arial"),
        { QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei") });

    app.setStyleSheet(skinStyleSheet());
}

} // namespace marovia::forms
