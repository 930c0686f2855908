#include "ide/qt_user_interface.h"
#include "engine/forms/form_controls.h"
#include "engine/forms/script_form.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

TQtUserInterface::TQtUserInterface(QWidget* parent) : FParent(parent) {}

void TQtUserInterface::SetParent(QWidget* parent) { FParent = parent; }

QWidget* TQtUserInterface::dialogParent() const
{
    // Over a modal window that is up (a box, or a script's modal form,
    // which is no modal window for the platform here) the box stays with
    // it; parented to the main window, the window manager would raise the
    // main window over the form.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* form = ModalScriptFormWindow())
        return form;
    return FParent ? FParent.data() : QApplication::activeWindow();
}

namespace {
bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// A box as wide as its title beside the frame's icon and buttons: the
// window manager elides a title that does not fit, and a short message
// would leave a dot of it.
void fitTitle(QMessageBox& box)
{
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}
} // namespace

void TQtUserInterface::ShowMessage(const QString& text)
{
    if (!haveWidgets())
        return;
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    dialogParent());
    formcontrols::MarkScriptDialog(&box);
    fitTitle(box);
    box.exec();
}

bool TQtUserInterface::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    if (!haveWidgets())
        return false;
    QInputDialog dialog(dialogParent());
    formcontrols::MarkScriptDialog(&dialog);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

int TQtUserInterface::MessageBox(const QString& text, int flags, const QString& caption)
{
    if (!haveWidgets())
        return IDCANCEL;
    QMessageBox box(dialogParent());
    formcontrols::MarkScriptDialog(&box);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<std::pair<QPushButton*, int>> buttons;
    auto add = [&](QMessageBox::StandardButton b, int answer) { buttons.emplace_back(box.addButton(b), answer); };
    auto addText = [&](const QString& t, QMessageBox::ButtonRole role, int answer) {
        buttons.emplace_back(box.addButton(t, role), answer);
    };
    switch (flags & 0xF) {
    case MB_OKCANCEL: add(QMessageBox::Ok, IDOK); add(QMessageBox::Cancel, IDCANCEL); break;
    case MB_ABORTRETRYIGNORE:
        add(QMessageBox::Abort, IDABORT); add(QMessageBox::Retry, IDRETRY); add(QMessageBox::Ignore, IDIGNORE);
        break;
    case MB_YESNOCANCEL:
        add(QMessageBox::Yes, IDYES); add(QMessageBox::No, IDNO); add(QMessageBox::Cancel, IDCANCEL);
        break;
    case MB_YESNO: add(QMessageBox::Yes, IDYES); add(QMessageBox::No, IDNO); break;
    case MB_RETRYCANCEL: add(QMessageBox::Retry, IDRETRY); add(QMessageBox::Cancel, IDCANCEL); break;
    case MB_CANCELTRYCONTINUE:
        add(QMessageBox::Cancel, IDCANCEL);
        addText(QStringLiteral("&Try Again"), QMessageBox::AcceptRole, IDTRYAGAIN);
        addText(QStringLiteral("&Continue"), QMessageBox::AcceptRole, IDCONTINUE);
        break;
    default: add(QMessageBox::Ok, IDOK); break;
    }
    const size_t defaultButton = size_t((flags >> 8) & 0xF);
    box.setDefaultButton(buttons[defaultButton < buttons.size() ? defaultButton : 0].first);
    fitTitle(box);
    box.exec();
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button)
            return answer;
    return IDCANCEL;
}

void TQtUserInterface::ProcessEventsWhilePaused()
{
    // Handlers that run here catch their errors at their boundary (and hand
    // them to CaptureExceptionInPause); the wait ends after the events that
    // arrived, so the machine sees a resume or halt they made.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TQtUserInterface::ProcessPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
