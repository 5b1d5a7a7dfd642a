#pragma once

#include "timing/KeyTable.h"

#include <QList>
#include <utility>

class ClockDisplay;
class QAbstractButton;
class QAbstractItemModel;
class QColor;
class QString;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolButton;
class QWidget;
class StateRow;
class StringGrid;
class CoursePanel;
class Race;

// The main window's widgets at their places, with their object names,
// pictures and hints; what they do is wired by the window.
struct MainForm {
    void build(QWidget* window, QAbstractItemModel* protocol, const Race& race);
    // The course panel over the grid when it is shown.
    void arrange(int width, int height);
    // The grid's height and what lies below it; the columns as they are.
    void arrangeRows(int width, int height);
    // What the window's first activation writes into the form.
    void activate();
    void setRunningColour(const QColor& colour);
    void setLastTimeColour(const QColor& colour);
    void setDisplayBackground(const QColor& colour);
    void setDisplayFont(const QString& family);
    // The buttons and menu entries that give a command of the key table, as
    // their hints say ("Speichern [Strg+s]"); a click gives it like the key.
    QList<std::pair<QAbstractButton*, KeyCommand>> commandButtons() const;
    QList<std::pair<QAction*, KeyCommand>> commandActions() const;

    // Tool bar
    QFrame* toolBar;
    QToolButton* helpButton;
    QToolButton* settingsButton;
    QToolButton* infoButton;
    QLineEdit* titleEdit;
    // Run controls
    QFrame* runPanel;
    QFrame* startGroup;
    QPushButton* starterListButton;
    QPushButton* startButton;
    QPushButton* falseStartButton;
    QToolButton* startBarrierFree;
    QToolButton* startBarrierLocked;
    QFrame* finishGroup;
    QComboBox* startNumberBox;
    QPushButton* finishButton;
    QToolButton* finishBarrierFree;
    QToolButton* finishBarrierLocked;
    // With several cars on the course: the car the next start starts.
    QLabel* starterListLabel;
    QLabel* starterLabel;
    QComboBox* starterBox;
    QLabel* computeLabel;
    QPushButton* computeButton;
    QRadioButton* preRunRadio;
    QRadioButton* run1Radio;
    QRadioButton* run2Radio;
    QPushButton* stopButton;
    QLabel* clockLabel;
    // Protocol buttons
    QFrame* protocolPanel;
    QToolButton* openButton;
    QToolButton* saveButton;
    QToolButton* wordButton;
    QToolButton* excelButton;
    QToolButton* webButton;
    QToolButton* clearButton;
    // Display
    QFrame* displayPanel;
    ClockDisplay* runningDisplay;
    ClockDisplay* lastTimeDisplay;
    // Protocol
    CoursePanel* coursePanel;
    StringGrid* grid;
    QMenu* gridMenu;
    QAction* undoAction;
    QAction* redoAction;
    QAction* journalAction;
    QAction* replaceAction;
    QAction* deleteRowAction;
    QAction* moveTimeAction; // on the current cell, when it holds a time
    QAction* renumberAction; // while a car is on the course
    QAction* resultListAction;
    QAction* certificatesAction;
    QAction* scoreboardAction;
    QStatusBar* statusBar; // the note
    StateRow* stateRow;
    QLabel* journalState; // while the race journal cannot be written
    QLabel* barrierPort;
    QLabel* publishStatus;
    QLabel* liveAddress;
    QProgressBar* workProgress; // a file being made
    // The running time's refresh: every hundredth, and only while a car is on the course.
    QTimer* displayTimer;

private:
    void buildToolBar(QWidget* window);
    void buildRunPanel(QWidget* window);
    void buildRunChoice();
    void buildProtocolPanel(QWidget* window);
    void buildDisplay(QWidget* window);
    void buildGrid(QWidget* window, QAbstractItemModel* protocol);
    void buildStatusBar(QWidget* window);
};
