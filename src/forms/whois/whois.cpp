#include "whois/whois.h"

#include "common/accessibility.h"
#include "common/dropdown.h"
#include "common/errorbox.h"
#include "common/memotext.h"
#include "common/placement.h"
#include "lookups/whoislookup.h"
#include "text/textfile.h"

#include "ui_whois.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextLayout>

namespace marovia::forms {

TfrmWhois* frmWhois = nullptr;

// Created hidden at the start, the window builds its controls when first shown or used.
TfrmWhois::TfrmWhois(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    closeOnEscape(this);
    setWindowTitle(QStringLiteral("域名查询"));
    setClientSize(361, 405);
    setPlacement(centredOnScreen(), PlaceWhen::EveryShowing);
}

void TfrmWhois::buildForm()
{
    ui.setUp();
    ui->txtUrl->completer()->setCompletionMode(QCompleter::InlineCompletion);
    fitDropDownToEntries(ui->txtUrl);
    connect(ui->btnCX, &QPushButton::clicked, this, handler(context_.services, this, &TfrmWhois::btnCXClick));
    pickOnlyOnEnter(ui->txtUrl);
    pressOnEnter(this, ui->btnCX, [this] { return !enterPicksFromList(ui->txtUrl); });
}

TfrmWhois::~TfrmWhois() = default;

void TfrmWhois::showEvent(QShowEvent* event)
{
    SkinWindow::showEvent(event);
    if (event->spontaneous())
        return;
    runReportingErrors(context_.services, [this] { FormShow(); });
}

void TfrmWhois::FormShow()
{
    // Emptying and filling the list would replace the typed text, so it is put back.
    const QString typed = ui->txtUrl->currentText();
    ui->txtUrl->clear();
    const QString sitesList = context_.dataFolder.sitesListPath();
    if (QFileInfo::exists(sitesList))
        ui->txtUrl->addItems(text::readLines(sitesList));
    ui->txtUrl->setEditText(typed);
}

void TfrmWhois::btnCXClick()
{
    setMemoText(QStringLiteral("\r\n正在查询......"));
    const QString record = lookups::WhoisLookup(context_.settings, ui->txtUrl->currentText());
    setMemoText(record);
    const int shown = visibleLineCount();
    if (memoLineCount(shown) > shown)
        ui->MoWhois->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TfrmWhois::setMemoText(const QString& text)
{
    ui->MoWhois->setPlainText(memoDisplayText(text));
}

int TfrmWhois::memoLineCount(int stopAbove) const
{
    if (!ui)
        return 0;
    const QTextDocument* document = ui->MoWhois->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block == document->lastBlock() && block.text().isEmpty())
            break;
        layout->blockBoundingRect(block); // lays the block out at the memo's width when it is not yet
        lines += block.layout()->lineCount();
        if (lines > stopAbove)
            break;
    }
    return lines;
}

// Lines differ in height (a Chinese line takes the taller fallback face), so the laid-out
// lines are stacked until the viewport is full; below the text, its last line's height
// stands for the lines that would follow.
int TfrmWhois::visibleLineCount() const
{
    if (!ui)
        return 0;
    const QTextDocument* document = ui->MoWhois->document();
    QAbstractTextDocumentLayout* documentLayout = document->documentLayout();
    const qreal room = ui->MoWhois->viewport()->height() - 2 * document->documentMargin();
    qreal used = 0;
    qreal lineHeight = QFontMetricsF(ui->MoWhois->font()).height();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block == document->lastBlock() && block.text().isEmpty() && lines > 0)
            break;
        documentLayout->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            lineHeight = layout->lineAt(i).height();
            if (used + lineHeight > room)
                return lines;
            used += lineHeight;
            ++lines;
        }
    }
    return lines + int((room - used) / lineHeight);
}

} // namespace marovia::forms
