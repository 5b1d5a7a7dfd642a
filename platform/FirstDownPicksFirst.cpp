/*
 * Watches the keys of a combo box's list and, while nothing is selected there, makes the first Up
 * or Down select the top entry.
 */
#include "FirstDownPicksFirst.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace {

class FirstDownFilter : public QObject {
public:
    FirstDownFilter(QComboBox* box)
        : QObject(box)
        , m_box(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        QAbstractItemView* view = m_box->view();
        // With a selection, or an empty list, the view handles the key as usual.
        if ((key != Qt::Key_Down && key != Qt::Key_Up) || m_box->count() == 0 ||
            view->selectionModel()->hasSelection())
            return false;
        const QModelIndex first = view->model()->index(0, m_box->modelColumn(), view->rootIndex());
        view->setCurrentIndex(first);
        view->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect);
        // Swallows the key, or the view would move on from the entry just selected.
        return true;
    }

private:
    QComboBox* m_box;
};

} // namespace

void firstDownPicksFirst(QComboBox* box) {
    // The box is the filter's parent and deletes it.
    box->view()->installEventFilter(new FirstDownFilter(box));
}
