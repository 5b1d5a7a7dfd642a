#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QFrame;
class QSpinBox;
class PublishBox;
class SecretStore;
class SettingsStore;

// The settings dialog: display colours, the barriers' port and modes, the
// live results' port, how equal totals are placed, publishing to the web. Every showing loads the
// stored values; only "OK" writes them.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `saved` runs after "OK" has written the values, so that they take effect.
    SettingsDialog(SettingsStore& store, SecretStore& secrets, std::function<void()> saved,
                   QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBarrierBox();
    void buildColourBox();
    void buildOutputFields();
    void load();
    void fillPortBox(int com);
    void pickColour(QFrame* swatch);
    void save();

    SettingsStore& m_store;
    SecretStore& m_secrets;
    PublishBox* m_publish;
    std::function<void()> m_saved;
    QComboBox* m_portBox;
    QComboBox* m_startModeBox;
    QComboBox* m_finishModeBox;
    QSpinBox* m_livePortBox;
    QComboBox* m_tiesBox;
    QCheckBox* m_severalCarsBox;
    QCheckBox* m_run2OrderBox;
    QFrame* m_displayColour;
    QFrame* m_startColour;
    QFrame* m_stopColour;
    QColorDialog* m_colourDialog = nullptr;
};
