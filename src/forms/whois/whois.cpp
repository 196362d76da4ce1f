#include "whois/whois.h"

#include "common/accessibility.h"
#include "common/errorbox.h"
#include "common/memotext.h"
#include "common/placement.h"
#include "lookups/whoislookup.h"
#include "text/textfile.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextLayout>

namespace marovia::forms {

TfrmWhois* frmWhois = nullptr;

TfrmWhois::TfrmWhois(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral("域名查询"));
    setClientSize(361, 405);

    txtUrl = ui.txtUrl;
    btnCX = ui.btnCX;
    MoWhois = ui.MoWhois;

    txtUrl->completer()->setCompletionMode(QCompleter::InlineCompletion);

    connect(btnCX, &QPushButton::clicked, this, handler(this, &TfrmWhois::btnCXClick));
    // The query button is the window's default button: Enter presses it (the memo keeps
    // its own Enter for new lines).
    for (const int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, btnCX, &QPushButton::click);
    }
}

void TfrmWhois::showEvent(QShowEvent* event)
{
    SkinWindow::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(centredPlacement(screen->geometry(), frameGeometry().size()));
    guarded([this] { FormShow(); });
}

void TfrmWhois::FormShow()
{
    // Emptying and filling the list would replace the typed text, so it is put back.
    const QString typed = txtUrl->currentText();
    txtUrl->clear();
    const QString sitesList = context_.dataFolder.sitesListPath();
    if (QFileInfo::exists(sitesList))
        txtUrl->addItems(text::readLines(sitesList));
    txtUrl->setEditText(typed);
}

void TfrmWhois::btnCXClick()
{
    setMemoText(QStringLiteral("\r\n正在查询......"));
    const QString record = lookups::WhoisLookup(context_.settings, txtUrl->currentText());
    setMemoText(record);
    if (memoLineCount() > kScrollBarLines)
        MoWhois->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TfrmWhois::setMemoText(const QString& text)
{
    MoWhois->setPlainText(memoDisplayText(text));
}

int TfrmWhois::memoLineCount() const
{
    const QTextDocument* document = MoWhois->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block == document->lastBlock() && block.text().isEmpty())
            break;
        layout->blockBoundingRect(block); // lays the block out at the memo's width when it is not yet
        lines += block.layout()->lineCount();
    }
    return lines;
}

} // namespace marovia::forms
