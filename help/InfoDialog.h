#pragma once

#include <QDialog>

class QLabel;

// The information dialog: the product's picture, name and version, and a
// link to the maker's web site.
class InfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit InfoDialog(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openWebSite();

    QLabel* m_webLink;
};
