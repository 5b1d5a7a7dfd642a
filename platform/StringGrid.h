#pragma once

#include <QTableView>

// A grid of text cells with one fixed header row, in the terms the program
// thinks in: rows with the header as row 0, column widths, the current cell.
// A cell the model keeps from typing (GridRole) opens on purpose only.
// The cells live in the model it is given (the header as the model's
// horizontal header); the grid only shows them.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QAbstractItemModel* cells, QWidget* parent = nullptr);

    int colWidth(int col) const;
    QList<int> colWidths() const;
    void setColWidth(int col, int width);

    // The current cell in grid rows (the first data row is 1); until one is
    // chosen, the first data cell.
    int currentCol() const;
    int currentRow() const;
    void setCurrentCell(int col, int row);
    // Scrolls the cell into view and marks it, leaving the current cell and
    // the focus where they are.
    void showCell(int col, int row);

    // Takes what is typed into an open cell editor into the cell, so that a
    // command that acts on the grid works on what the user sees.
    void commitEdit();
    bool isEditing() const { return state() == EditingState; }

    using QTableView::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Enter opens the current cell; Delete and Backspace empty it, through
    // the model like any edit.
    void keyPressEvent(QKeyEvent* event) override;
};
