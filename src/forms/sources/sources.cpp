/*
 * Ties the controls of the data source window to the shared SourcesInUse object: each showing
 * copies its choice and last load result into the controls, and applying hands the controls' state
 * back to it. Both paths end in showLoaded, so the status line and the error list describe the
 * same result. Picks that were not applied are dropped, since the next showing reads the kept
 * choice again.
 */
#include "sources/sources.h"

#include "common/accessibility.h"
#include "common/appservices.h"
#include "common/browserstart.h"
#include "common/errorbox.h"
#include "lookups/sources/sourcechoice.h"

#include "ui_sources.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QUrl>

namespace marovia::forms {

TfrmSources* frmSources = nullptr;

TfrmSources::TfrmSources(const AppServices& services, lookups::SourcesInUse& sources, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , services_(services)
    , sources_(sources)
    , ui(std::make_unique<Ui::TfrmSources>())
{
    ui->setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" 数据源"));
    setClientSize(420, 252);
    connect(ui->btnApply, &QPushButton::clicked, this, handler(services_, this, &TfrmSources::btnApplyClick));
    connect(ui->btnOpenFolder, &QPushButton::clicked, this,
        handler(services_, this, &TfrmSources::btnOpenFolderClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

TfrmSources::~TfrmSources() = default;

QString TfrmSources::fileStatusText() const
{
    return ui->lblFile->text();
}

QString TfrmSources::errorsText() const
{
    return ui->MoErrors->toPlainText();
}

void TfrmSources::showLoaded(const lookups::LoadedSources& loaded)
{
    // A missing file is tested first, so the error text is reached only for a file that is present
    // but was not used.
    QString status;
    if (!loaded.userFilePresent)
        status = QStringLiteral("数据文件夹中没有 sources.json，使用所选的内置数据源");
    else if (loaded.userFileUsed)
        status = QStringLiteral("正在使用数据文件夹中的 sources.json（覆盖所选数据源的部分定义）");
    else
        status = QStringLiteral("sources.json 有错误，没有使用：");
    ui->lblFile->setText(status);
    ui->MoErrors->setPlainText(loaded.errors.join(QLatin1Char('\n')));
    ui->MoErrors->setVisible(loaded.hasErrors());
}

void TfrmSources::showEvent(QShowEvent* event)
{
    SkinWindow::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored; refilling the controls then would overwrite picks not yet applied.
    if (event->spontaneous())
        return;
    const lookups::SourceChoice choice = sources_.choice();
    (choice.set == lookups::BuiltInSet::Today ? ui->rbToday : ui->rbDescribed)->setChecked(true);
    ui->cbSnapshots->setChecked(choice.snapshots);
    showLoaded(sources_.loaded());
}

void TfrmSources::btnApplyClick()
{
    const lookups::LoadedSources& loaded = sources_.apply(
        { ui->rbToday->isChecked() ? lookups::BuiltInSet::Today : lookups::BuiltInSet::Described,
            ui->cbSnapshots->isChecked() });
    showLoaded(loaded);
    // With errors the window stays open so the list just filled can be read; the choice has gone
    // to apply all the same.
    if (!loaded.hasErrors())
        close();
}

void TfrmSources::btnOpenFolderClick()
{
    const QString folder = sources_.dataFolder().folderPath();
    // mkpath also makes missing parent folders and leaves an existing folder as it is.
    QDir().mkpath(folder);
    openInBrowser(services_, this, QUrl::fromLocalFile(folder).toString());
}

void tellSourcesAtStart(const lookups::LoadedSources& loaded, const AppServices& services)
{
    // Shown as written: the messages end in the reader's own words, not in a full stop.
    if (loaded.hasErrors())
        services.showMessage(MessageKind::Error, lookups::sourcesErrorMessage(loaded));
}

} // namespace marovia::forms
