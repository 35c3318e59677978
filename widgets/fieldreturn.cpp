#include "widgets/fieldreturn.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isTextField(const QWidget *w)
{
    // A spin box's keys reach its own line edit first; an editable combo box holds the focus for
    // its line edit and hands the keys on to it.
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return w && (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w));
}

// Sits on the dialog, where a Return the field left unhandled arrives before the dialog's own
// handling presses the default button.
class FieldReturn : public QObject
{
public:
    explicit FieldReturn(QDialog *dialog) : QObject(dialog), dialog(dialog) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == dialog && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const QWidget *focus = QApplication::focusWidget();
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isTextField(focus) &&
                dialog->isAncestorOf(focus)) {
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *dialog;
};

} // namespace

void fieldreturn::keepInFields(QDialog *dialog)
{
    dialog->installEventFilter(new FieldReturn(dialog));
}
