#pragma once
// The real save dialogs answered as a user answers them: in the name field
// the name the dialog shows (or a name typed over it), then Return; the
// dialog's own question whether to replace a file that exists is answered
// Yes with a click. A dialog still open after Return is cancelled and its
// name noted as refused. Start it before the command that opens the
// dialogs; it stops when it goes.

#include "core/services.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>

class RealSaveDialogs : public QObject
{
public:
    // The dialogs open in folder (the working folder while this lives).
    explicit RealSaveDialogs(const QString &folder)
        : m_startFolder(QDir::currentPath())
    {
        tessaly::Services::setSaveFileHandler({});
        QDir::setCurrent(folder);
        connect(&m_dialogs, &QTimer::timeout, this, [this] { answerDialog(); });
        connect(&m_questions, &QTimer::timeout, this, [this] { answerQuestion(); });
        m_dialogs.start(20);
        m_questions.start(20);
    }
    ~RealSaveDialogs() override { QDir::setCurrent(m_startFolder); }

    // Names typed in turn over what the dialogs show; an empty one, or none
    // left, takes the name shown.
    QStringList typed;
    QStringList shown;     // what the dialogs showed in their name fields
    QStringList refused;   // names a dialog would not take
    QStringList questions; // the replace questions, answered Yes

private:
    void answerDialog()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!field) {
            dialog->reject();
            return;
        }
        shown << field->text();
        const QString name = typed.isEmpty() ? QString() : typed.takeFirst();
        if (!name.isEmpty()) {
            field->selectAll();
            QTest::keyClicks(field, name);
            // The list of names like it that the field offers while typing
            // would take the Return.
            if (QCompleter *offered = field->completer(); offered && offered->popup())
                offered->popup()->hide();
        }
        // A replace question runs its own loop inside this click; the other
        // timer answers it.
        QTest::keyClick(field, Qt::Key_Return);
        if (dialog->isVisible()) {
            refused << field->text();
            dialog->reject();
        }
    }
    void answerQuestion()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !qobject_cast<QFileDialog *>(box->parentWidget()))
            return;
        QAbstractButton *yes = box->button(QMessageBox::Yes);
        if (!yes) {
            box->reject();
            return;
        }
        questions << box->text();
        QTest::mouseClick(yes, Qt::LeftButton);
    }

    QString m_startFolder;
    QTimer m_dialogs;
    QTimer m_questions;
};
