/*
 * Starts a browser on an address and, if none starts, hands the user the address to copy.
 * openInBrowser calls both steps through AppServices, whose default failure report is
 * showBrowserFailureBox. That box is a modal dialog built entirely in code, which holds the caller
 * until it is dismissed.
 */
#include "common/browserstart.h"

#include "common/appservices.h"
#include "common/skin.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace marovia::forms {
void openInBrowser(const AppServices& services, QWidget* owner, const QString& address)
{
    // Asking for winId creates the native window if there is none yet; without an owner the handle
    // is 0.
    if (!services.startBrowser(address, owner ? owner->winId() : 0))
        services.reportBrowserFailure(owner, address);
}

// The address stands in a read-only field that has the focus with all its text selected,
// so Ctrl+C copies it at once; 复制网址 does the same, and Tab reaches every control.
void showBrowserFailureBox(QWidget* owner, const QString& address)
{
    QDialog box(owner);
    box.setObjectName(QStringLiteral("browserFailureBox"));
    box.setWindowTitle(QStringLiteral("Marovia"));
    box.setStyleSheet(skinStyleSheet());

    auto* icon = new QLabel(&box);
    const int iconSide = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &box).pixmap(iconSide));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("无法启动浏览器。请复制下面的网址，在浏览器中打开："), &box);
    text->setObjectName(QStringLiteral("browserFailureText"));
    text->setTextFormat(Qt::PlainText);
    auto* field = new QLineEdit(address, &box);
    field->setObjectName(QStringLiteral("browserFailureAddress"));
    field->setAccessibleName(QStringLiteral("网址"));
    field->setReadOnly(true);
    // The field fits the address plus 16 pixels, up to 480: a text 300 wide gives 316, one 600
    // wide gives 480 and scrolls inside the field.
    field->setMinimumWidth(std::min(field->fontMetrics().horizontalAdvance(address) + 16, 480));

    auto* buttons = new QDialogButtonBox(&box);
    // The action role does not emit accepted, so copying leaves the box open.
    auto* copy = buttons->addButton(QStringLiteral("复制网址"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("btnCopyAddress"));
    // Otherwise the button would become the default when it takes the focus; the default stays
    // with 确定.
    copy->setAutoDefault(false);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(copy, &QPushButton::clicked, &box, [field] {
        QGuiApplication::clipboard()->setText(field->text());
        // The click moved the focus to the button; it goes back to the field with the text
        // selected again, so Ctrl+C still works.
        field->setFocus();
        field->selectAll();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* message = new QVBoxLayout;
    message->addWidget(text);
    message->addWidget(field);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(message, 1);
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The button box may order its buttons by platform, so the Tab order is fixed here: field,
    // copy, confirm.
    QWidget::setTabOrder(field, copy);
    QWidget::setTabOrder(copy, ok);

    field->setFocus();
    field->selectAll();
    // The box lives on the stack, and its controls go with it once exec returns.
    box.exec();
}

} // namespace marovia::forms
