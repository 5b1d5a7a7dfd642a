#pragma once

#include <QFileDialog>
#include <QPointer>

// A file dialog kept from one use to the next, so that it remembers its
// folder, and made only when it is first needed: each holds a model of the
// file system with a thread of its own, its icons and the types of files.
class KeptFileDialog {
public:
    KeptFileDialog(QWidget* parent, const QString& objectName, QFileDialog::AcceptMode mode,
                   QFileDialog::FileMode fileMode, const QString& suffix,
                   const QStringList& filters)
        : m_parent(parent)
        , m_objectName(objectName)
        , m_mode(mode)
        , m_fileMode(fileMode)
        , m_suffix(suffix)
        , m_filters(filters) {}

    QFileDialog* get() {
        if (!m_dialog) {
            m_dialog = new QFileDialog(m_parent);
            m_dialog->setObjectName(m_objectName);
            m_dialog->setAcceptMode(m_mode);
            m_dialog->setFileMode(m_fileMode);
            m_dialog->setDefaultSuffix(m_suffix);
            m_dialog->setNameFilters(m_filters);
        }
        return m_dialog;
    }

private:
    QWidget* m_parent;
    QString m_objectName;
    QFileDialog::AcceptMode m_mode;
    QFileDialog::FileMode m_fileMode;
    QString m_suffix;
    QStringList m_filters;
    QPointer<QFileDialog> m_dialog; // a child of m_parent, which deletes it
};
