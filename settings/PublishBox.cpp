/*
 * Edits the settings for publishing and tries them out with a real upload. load() keeps a copy of
 * the settings it is given, and settings() lays the fields over that copy, so values without a
 * field here pass through unchanged. test() works on such a snapshot: it finds the password,
 * uploads one file on a thread of its own and hands the outcome to tested(). If the server's key
 * is unknown and the user accepts it, tested() stores the key in the copy and starts the test
 * again.
 */
#include "PublishBox.h"

#include "live/LivePage.h"
#include "platform/FormBuilder.h"
#include "publish/PublishedFiles.h"
#include "publish/SecretStore.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

// Builds the fields at fixed positions and leaves them without values; load() fills them.
PublishBox::PublishBox(SecretStore& secrets, QWidget* parent)
    : QGroupBox(QStringLiteral("Veröffentlichen im Internet"), parent)
    , m_secrets(secrets) {
    setObjectName(QStringLiteral("PublishBox"));
    const auto edit = [this](const char* name, QRect at, const QString& accessibleName) {
        auto* e = make<QLineEdit>(this, at);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(accessibleName);
        return e;
    };
    label(this, {8, 24}, QStringLiteral("Adresse:"));
    m_address = edit("PublishAddress", {72, 20, 289, 21}, QStringLiteral("Adresse"));
    m_address->setPlaceholderText(
        QStringLiteral("https://… · sftp://… · ftps://… · s3://bucket/…"));
    m_address->setToolTip(QStringLiteral(
        "Der Ordner, in den die Ergebnisse gehen:\n"
        "https://server/ordner/ (WebDAV), sftp://server/ordner/ oder sftp://server/~/ordner/,\n"
        "ftps://server/ordner/ (FTP mit TLS), s3://bucket/ordner (Objektspeicher)"));
    label(this, {8, 50}, QStringLiteral("Benutzer:"));
    m_user = edit("PublishUser", {72, 46, 112, 21}, QStringLiteral("Benutzer"));
    m_user->setToolTip(
        QStringLiteral("Der Benutzername, beim Objektspeicher der Zugangsschlüssel"));
    label(this, {192, 50}, QStringLiteral("Passwort:"));
    m_secret = edit("PublishSecret", {246, 46, 115, 21}, QStringLiteral("Passwort"));
    m_secret->setEchoMode(QLineEdit::Password);
    m_secret->setToolTip(
        QStringLiteral("Das Passwort, beim Objektspeicher der geheime Schlüssel; es wird im "
                       "Schlüsselbund des Systems gespeichert, nicht in den Einstellungen"));
    label(this, {8, 76}, QStringLiteral("Endpunkt:"));
    m_endpoint = edit("PublishEndpoint", {72, 72, 168, 21}, QStringLiteral("Endpunkt"));
    m_endpoint->setPlaceholderText(QStringLiteral("nur bei s3://"));
    label(this, {248, 76}, QStringLiteral("Region:"));
    m_region = edit("PublishRegion", {292, 72, 69, 21}, QStringLiteral("Region"));
    label(this, {8, 102}, QStringLiteral("CA-Datei:"));
    m_caFile = edit("PublishCaFile", {72, 98, 265, 21}, QStringLiteral("CA-Datei"));
    m_caFile->setPlaceholderText(QStringLiteral("nur für einen eigenen Zertifikatsaussteller"));
    auto* pick = make<QPushButton>(this, {341, 98, 20, 21});
    pick->setText(QStringLiteral("…"));
    pick->setAccessibleName(QStringLiteral("CA-Datei wählen"));
    connect(pick, &QPushButton::clicked, this, [this] {
        // A cancelled dialog returns an empty path, and the field then keeps its text.
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("CA-Datei"), m_caFile->text(),
            QStringLiteral("Zertifikate (*.pem *.crt *.cer);;Alle Dateien (*)"));
        if (!path.isEmpty())
            m_caFile->setText(path);
    });
    m_plain = make<QCheckBox>(this, {8, 124, 176, 19});
    m_plain->setObjectName(QStringLiteral("PublishPlain"));
    m_plain->setText(QStringLiteral("unverschlüsselt erlauben"));
    m_pdf = make<QCheckBox>(this, {184, 124, 177, 19});
    m_pdf->setObjectName(QStringLiteral("PublishPdf"));
    m_pdf->setText(QStringLiteral("auch die Ergebnisliste (PDF)"));
    label(this, {8, 154}, QStringLiteral("Abstand:"));
    m_spacing = make<QSpinBox>(this, {72, 150, 60, 21});
    m_spacing->setObjectName(QStringLiteral("PublishSpacing"));
    m_spacing->setAccessibleName(QStringLiteral("Abstand"));
    // The spin box also clamps what load() sets: a stored 0 shows as 1, and settings() then
    // returns 1.
    m_spacing->setRange(1, 3600);
    m_spacing->setSuffix(QStringLiteral(" s"));
    m_spacing->setToolTip(QStringLiteral("Höchstens ein Hochladen in dieser Zeit"));
    m_test = make<QPushButton>(this, {232, 148, 129, 25});
    m_test->setObjectName(QStringLiteral("PublishTest"));
    m_test->setText(QStringLiteral("Verbindung testen"));
    connect(m_test, &QPushButton::clicked, this, &PublishBox::test);
    m_result = make<QLabel>(this, {8, 176, 353, 44}); // three lines: a reason with a fingerprint
    m_result->setObjectName(QStringLiteral("PublishTestResult"));
    m_result->setWordWrap(true);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Replaces the whole copy, including a host key accepted since the last load, and discards a
// password typed but not yet taken over.
void PublishBox::load(const PublishSettings& settings) {
    m_loaded = settings;
    m_address->setText(shownAddress(settings.address));
    m_user->setText(settings.user);
    m_secret->clear();
    // The password itself is not shown; the placeholder merely tells that one is stored. An empty
    // field therefore means "unchanged", not "no password".
    m_secret->setPlaceholderText(settings.hasSecret ? QStringLiteral("(gespeichert)") : QString());
    m_endpoint->setText(settings.s3Endpoint);
    m_region->setText(settings.s3Region);
    m_caFile->setText(settings.caFile);
    m_plain->setChecked(settings.plainAllowed);
    m_pdf->setChecked(settings.resultListPdf);
    m_spacing->setValue(settings.spacingSeconds);
    m_result->clear();
}

// Whether there is a password is told by hasSecret; the typed text is not put into the result but
// comes from typedSecret(). User and password are taken out of the address, so neither stays in
// the URL that is returned.
PublishSettings PublishBox::settings() const {
    PublishSettings s = m_loaded;
    s.address = typedAddress();
    s.user = m_user->text().trimmed();
    s.s3Endpoint = m_endpoint->text().trimmed();
    s.s3Region = m_region->text().trimmed();
    s.caFile = m_caFile->text().trimmed();
    s.plainAllowed = m_plain->isChecked();
    s.resultListPdf = m_pdf->isChecked();
    s.spacingSeconds = m_spacing->value();
    // A password typed into the address goes where passwords are kept.
    if (!s.address.password().isEmpty())
        s.address.setPassword(QString());
    // The user field wins; a user name in the address counts only when that field is empty. It has
    // to be copied before the next step removes it from the address.
    if (s.user.isEmpty() && !s.address.userName().isEmpty())
        s.user = s.address.userName();
    s.address.setUserName(QString());
    // A stored password counts only for the user it was loaded with: after a change of user, one
    // has to be typed again. This needs the final s.user, so it comes after the address has been
    // taken apart.
    s.hasSecret = !typedSecret().isEmpty() || (m_loaded.hasSecret && s.user == m_loaded.user);
    return s;
}

// The password field goes before one written in the address. It reads the fields afresh, so it
// still finds the address's password after settings() has removed it from its own copy.
QString PublishBox::typedSecret() const {
    if (!m_secret->text().isEmpty())
        return m_secret->text();
    return typedAddress().password();
}

// An address without its kind is a web server's, encrypted.
QUrl PublishBox::typedAddress() const {
    QString text = m_address->text().trimmed();
    if (!text.isEmpty() && !text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    return QUrl(text);
}

void PublishBox::test() {
    PublishSettings s = settings();
    if (!s.isOn()) {
        m_result->setText(QStringLiteral("Keine Adresse angegeben."));
        return;
    }
    // Stays disabled until tested() enables it, so a second click can't start another test
    // meanwhile.
    m_test->setEnabled(false);
    m_result->setText(QStringLiteral("Verbindung wird getestet …"));
    // Second half of the test, run with the stored password once it has been read, or at once with
    // none. It fills the secret into its own copy of the settings, and a typed password goes
    // before the stored one.
    auto run = [this, s](std::optional<QString> stored) mutable {
        s.secret = typedSecret().isEmpty() ? stored.value_or(QString()) : typedSecret();
        // Shared by the worker, which writes it, and the finished handler, which reads it; the
        // handler runs after the upload has ended, so no lock is needed.
        auto result = std::make_shared<UploadResult>();
        QThread* thread = QThread::create([s, result] {
            // The page's style: harmless where the page is already, and needed where it is not.
            *result = makeUploadTarget(s)->upload(pageFiles(Standings(), 0).at(2));
        });
        // The box may be closed during the upload. The handler belongs to the thread object, so
        // the thread is deleted in either case, and the outcome is dropped when the box is gone.
        QPointer<PublishBox> self(this);
        connect(thread, &QThread::finished, thread, [self, thread, result, s] {
            thread->deleteLater();
            if (self)
                self->tested(*result, s);
        });
        thread->start();
    };
    // The store is asked only when nothing was typed and a stored password still belongs to this
    // user.
    if (typedSecret().isEmpty() && s.hasSecret)
        m_secrets.read(secretAccount(s), formerSecretAccount(s), run);
    else
        run(std::nullopt);
}

// The settings passed in are those the test ran with; the fields may have been edited since, so
// the messages name the address from here.
void PublishBox::tested(const UploadResult& result, const PublishSettings& settings) {
    m_test->setEnabled(true);
    if (result.ok) {
        m_result->setText(QStringLiteral("Verbindung in Ordnung: die Seite kann nach %1 gehen.")
                              .arg(shownAddress(settings.address)));
        return;
    }
    m_result->setText(result.reason + QLatin1Char('.'));
    // A failure without a key to confirm ends here, with the reason on show.
    if (result.unknownHostKey.isEmpty())
        return;
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Verbindung testen"),
        QStringLiteral("Der Server %1 ist diesem Rechner noch unbekannt. Er weist sich aus mit "
                       "dem Schlüssel\n\n%2\n\nIst das der richtige Server? (Der Betreiber des "
                       "Servers kann den Schlüssel bestätigen.)")
            .arg(settings.address.host(), result.unknownHostKey));
    if (answer != QMessageBox::Yes)
        return;
    // Kept in the loaded copy because settings() starts from it: the repeated test carries the
    // key, and so does whoever reads the settings later.
    m_loaded.acceptedHostKey = result.unknownHostKey;
    test();
}
