#pragma once

#include "publish/UploadTarget.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SecretStore;

// The settings of publishing to the web, and "Verbindung testen": the page's
// style goes up to the address as given, in the background; an SSH server
// not known yet shows its key's fingerprint and is trusted once confirmed.
class PublishBox : public QGroupBox {
    Q_OBJECT
public:
    PublishBox(SecretStore& secrets, QWidget* parent);

    void load(const PublishSettings& settings);
    // As typed; `secret` stays empty unless one was typed.
    PublishSettings settings() const;
    QString typedSecret() const;

private:
    QUrl typedAddress() const;
    void test();
    void tested(const UploadResult& result, const PublishSettings& settings);

    SecretStore& m_secrets;
    PublishSettings m_loaded;
    QLineEdit *m_address, *m_user, *m_secret, *m_endpoint, *m_region, *m_caFile;
    QCheckBox *m_plain, *m_pdf;
    QSpinBox* m_spacing;
    QPushButton* m_test;
    QLabel* m_result;
};
