#include "common/widgets/zinputdialog.h"

#include "common/zmessagemanager.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QPointer>
#include <QScreen>
#include <QStyle>

namespace {
// Window icon and the minimize, maximize and close buttons of a title bar.
constexpr int kTitleBarDecoration = 130;
} // namespace

int ZInputDialog::titleWidth(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    int width = QFontMetrics(font).horizontalAdvance(title) + kTitleBarDecoration;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = qMin(width, screen->availableGeometry().width() * 9 / 10);
    return width;
}

QString ZInputDialog::getText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode mode,
                              const QString& text, bool* ok)
{
    QPointer<QInputDialog> dialog = new QInputDialog(ZMessageManager::dialogParent(parent));
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setTextEchoMode(mode);
    dialog->setTextValue(text);
    // The dialog's layout sets its minimum size itself; the field it spans
    // is made wide enough instead.
    if (auto* field = dialog->findChild<QLineEdit*>()) {
        const QStyle* style = dialog->style();
        const int margins = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, dialog)
                            + style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, dialog);
        field->setMinimumWidth(qMax(field->minimumSizeHint().width(), titleWidth(title) - margins));
    }
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The parent may have gone while the dialog was open, and the dialog with it.
    const QString value = dialog && accepted ? dialog->textValue() : QString();
    if (ok)
        *ok = dialog && accepted;
    delete dialog;
    return value;
}
