#include "ManiSite/ManiSite.h"

#include "common/accessibility.h"
#include "common/errorbox.h"
#include "mainFrm/mainFrm.h"
#include "sitewatch/sitewatch.h"
#include "sources/sources.h"
#include "text/textfile.h"

#include "ui_ManiSite.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace marovia::forms {

TfrmManiSite* frmManiSite = nullptr;

const QString kUnsavedListQuestion
    = QStringLiteral("站点列表有尚未保存的修改，查询全部站点只查询已保存的列表。先保存吗？");

const QString kSavedAsUtf8Notice = QStringLiteral(
    "站点列表中有系统编码无法表示的字符，已改用 UTF-8 保存（带字节顺序标记），所有字符都原样保留。");

namespace {

// The box holds its lines as text blocks and reports them joined by "\n"; the sites
// list is written with CR LF.
const QLatin1String kFileLineBreak("\r\n");

// Removes every line that holds no character, with the line break that ends it. The
// piece after the last line break is no line and stays as it is.
QString withoutEmptyLines(const QString& plainText)
{
    QStringList pieces = plainText.split(QLatin1Char('\n'));
    const QString last = pieces.takeLast();
    pieces.removeAll(QString());
    pieces.append(last);
    return pieces.join(QLatin1Char('\n'));
}

} // namespace

// Created hidden at the start, the editor reads the sites list at once and builds its
// controls when first shown or used.
TfrmManiSite::TfrmManiSite(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    closeOnEscape(this);
    setWindowTitle(QStringLiteral("管理站点"));
    setClientSize(191, 330);
    setPlacement([this](QSize frame) { return overMainWindow(frame); }, PlaceWhen::FirstShowing);
    runReportingErrors(context_.services, [this] { FormCreate(); });
}

void TfrmManiSite::buildForm()
{
    ui.setUp();
    connect(ui->brnSave, &QPushButton::clicked, this,
        handler(context_.services, this, &TfrmManiSite::brnSaveClick));
    connect(ui->brnCanc, &QPushButton::clicked, this,
        handler(context_.services, this, &TfrmManiSite::brnCancClick));
    connect(ui->btnQueryAll, &QPushButton::clicked, this,
        handler(context_.services, this, &TfrmManiSite::btnQueryAllClick));
    ui->MoUrl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->MoUrl, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        QMenu* menu = listMenu().release();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(ui->MoUrl->viewport()->mapToGlobal(at));
    });
    if (!memoBeforeBuilt_.isNull())
        setMemoText(std::exchange(memoBeforeBuilt_, QString()));
    savedPlainText_ = ui->MoUrl->toPlainText();
}

TfrmManiSite::~TfrmManiSite() = default;

// The only read of the sites list: later openings show what the box held when hidden.
void TfrmManiSite::FormCreate()
{
    const QString sitesList = context_.dataFolder.sitesListPath();
    if (QFileInfo::exists(sitesList))
        setMemoText(text::readText(sitesList));
}

QString TfrmManiSite::memoText()
{
    return ui->MoUrl->toPlainText().replace(QLatin1Char('\n'), kFileLineBreak);
}

void TfrmManiSite::setMemoText(const QString& text)
{
    if (!ui) {
        memoBeforeBuilt_ = text;
        return;
    }
    // The box turns CR LF, a lone CR and a lone LF alike into one line break.
    ui->MoUrl->setPlainText(text);
}

// A failed write leaves the window open.
void TfrmManiSite::brnSaveClick()
{
    saveList();
    close();
}

// The empty lines go first, from the box itself.
void TfrmManiSite::saveList()
{
    const QString plain = ui->MoUrl->toPlainText();
    const QString cleaned = withoutEmptyLines(plain);
    if (cleaned != plain)
        ui->MoUrl->setPlainText(cleaned);
    const text::SavedAs savedAs = text::saveText(context_.dataFolder.sitesListPath(), memoText());
    savedPlainText_ = cleaned;
    if (savedAs == text::SavedAs::Utf8 && !toldOfUtf8_) {
        toldOfUtf8_ = true;
        showNoticeBox(context_.services, kSavedAsUtf8Notice);
    }
}

bool TfrmManiSite::hasUnsavedEdits() const
{
    return ui && withoutEmptyLines(ui->MoUrl->toPlainText()) != withoutEmptyLines(savedPlainText_);
}

void TfrmManiSite::brnCancClick()
{
    close();
}

// The batch queries the saved list: a site typed but not saved would be left out unseen.
void TfrmManiSite::btnQueryAllClick()
{
    if (hasUnsavedEdits()) {
        switch (askYesNoCancel(context_.services, kUnsavedListQuestion)) {
        case Answer::Yes:
            saveList();
            break;
        case Answer::No:
            break;
        case Answer::Cancel:
            return;
        }
    }
    if (auto* owner = qobject_cast<TfrmMain*>(parentWidget()))
        owner->queryAllSites();
}

std::unique_ptr<QMenu> TfrmManiSite::listMenu()
{
    std::unique_ptr<QMenu> menu(ui->MoUrl->createStandardContextMenu());
    menu->addSeparator();
    QAction* alerts = menu->addAction(QStringLiteral("提醒…"));
    alerts->setObjectName(QStringLiteral("actAlerts"));
    connect(alerts, &QAction::triggered, this, [this] {
        runReportingErrors(context_.services, [this] {
            if (auto* owner = qobject_cast<TfrmMain*>(parentWidget()); owner && owner->siteWatch())
                owner->siteWatch()->showAlertsDialog();
        });
    });
    QAction* sources = menu->addAction(QStringLiteral("数据源…"));
    sources->setObjectName(QStringLiteral("NSources"));
    connect(sources, &QAction::triggered, this, [] {
        if (frmSources)
            bringToFront(frmSources);
    });
    return menu;
}

void TfrmManiSite::setVisible(bool visible)
{
    SkinWindow::setVisible(visible);
    // A save by mouse leaves the focus on its button; typing belongs in the box.
    if (visible)
        ui->MoUrl->setFocus();
}

QPoint TfrmManiSite::overMainWindow(QSize frameSize) const
{
    const QScreen* screen = frmMain ? frmMain->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return pos();
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), frameSize);
    frame.moveCenter(frmMain ? frmMain->frameGeometry().center() : area.center());
    // A main window near the screen's edge does not push the editor off the screen.
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(
        std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    return frame.topLeft();
}

} // namespace marovia::forms
