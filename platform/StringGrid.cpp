/*
 * Shows a table model as a grid and converts between two row counts: grid row r is model row r -
 * 1, the header being row 0. Keys reach keyPressEvent first; what it does not handle goes to
 * QTableView, which asks the overridden edit before it opens a cell for typing.
 */
#include "StringGrid.h"

#include "GridRoles.h"

#include <QHeaderView>
#include <QKeyEvent>

StringGrid::StringGrid(QAbstractItemModel* cells, QWidget* parent)
    : QTableView(parent) {
    setModel(cells);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
}

QList<int> StringGrid::colWidths() const {
    QList<int> widths;
    for (int c = 0; c < model()->columnCount(); ++c)
        widths << colWidth(c);
    return widths;
}

int StringGrid::colWidth(int col) const {
    return columnWidth(col);
}

void StringGrid::setColWidth(int col, int width) {
    setColumnWidth(col, width);
}

int StringGrid::currentCol() const {
    const QModelIndex i = currentIndex();
    // With no current cell, this and currentRow() together answer column 0, row 1, even if the
    // grid has no data rows.
    return i.isValid() ? i.column() : 0;
}

int StringGrid::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

void StringGrid::setCurrentCell(int col, int row) {
    // Grid row 3 is model row 2; row 0 gives an invalid index.
    setCurrentIndex(model()->index(row - 1, col));
}

void StringGrid::showCell(int col, int row) {
    const QModelIndex cell = model()->index(row - 1, col);
    executeDelayedItemsLayout(); // rows just added are placed first
    scrollTo(cell);
    selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
}

bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A model that returns nothing for this role reads as false, so its cells open by typing as
    // usual.
    if (trigger == AnyKeyPressed && index.data(GridRole::KeepFromTyping).toBool())
        return false;
    return QTableView::edit(index, trigger, event);
}

// Enter opens the cell, as F2 does; Delete and Backspace empty it.
void StringGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter on the number pad carries KeypadModifier and must count as plain.
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && state() != EditingState && currentIndex().isValid()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edit(currentIndex(), EditKeyPressed, event);
            return;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // Only the current cell is emptied, even when the selection spans several, and
            // KeepFromTyping is not asked.
            model()->setData(currentIndex(), QString());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void StringGrid::commitEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor is a child of the viewport, whether or not it has the focus.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // An editor already closed can remain a hidden child until its deferred deletion.
        if (!editor->isVisible())
            continue;
        // Commit comes first: closing with NoHint does not write the text to the model.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}
