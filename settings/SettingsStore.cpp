#include "SettingsStore.h"

#include "ColorRef.h"
#include "platform/AppError.h"
#include "platform/SettingsLocation.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>
#include <limits>

namespace {

struct Value {
    const char* name;
    QVariant initial; // none: written only when chosen
};

enum Key {
    Color1,
    Color2,
    Color3,
    Com,
    Kind,
    Kind2,
    Titul,
    LivePort,
    ComName,
    Folder,
    Places,
    Ties,
    SeveralCars,
    Run2Order,
    PublishAddress,
    PublishUser,
    PublishPlain,
    PublishCaFile,
    PublishEndpoint,
    PublishRegion,
    PublishSpacing,
    PublishPdf,
    PublishSecret
};

// Every stored value, in the order in which a fresh key gets them.
const Value kValues[] = {
    {"Color1", 255},   // red: the running time
    {"Color2", 65535}, // yellow: the last result
    {"Color3", 0},     // black: the display
    {"COM", 0},        // COM1
    {"Kind", 0},       // start barrier "Ein"
    {"Kind2", 0},      // finish barrier "Ein"
    {"Titul", "Titul:"},
    {"LivePort", 0}, // live results off
    {"ComName", {}},
    {"Ordner", {}},           // the folder a file dialog was last used in
    {"UrkundenPlaetze", {}},  // certificates for places 1 to 3 when not set
    {"Gleichstand", {}},      // 1: equal totals share a place; else by row order
    {"MehrereFahrzeuge", {}}, // 1: several cars on the course at once; else one
    {"Lauf2Reihenfolge", {}}, // 1: Lauf2 starts in the reverse of Lauf1's order; else the list's
    // Publishing to the web: the address (never with a password), the login,
    // 1 to allow http:// and ftp://, a CA file trusted besides the system's,
    // an object store's endpoint and region, seconds between uploads (2 when
    // not set), 1 to publish the result list as PDF too.
    {"Veroeffentlichen", {}},
    {"VeroeffentlichenBenutzer", {}},
    {"VeroeffentlichenUnverschluesselt", {}},
    {"VeroeffentlichenCaDatei", {}},
    {"VeroeffentlichenEndpunkt", {}},
    {"VeroeffentlichenRegion", {}},
    {"VeroeffentlichenAbstand", {}},
    {"VeroeffentlichenPdf", {}},
    {"VeroeffentlichenGeheim", {}}, // 1: a password or secret key was given (kept elsewhere)
};

QString nameOf(Key key) {
    return QString::fromLatin1(kValues[key].name);
}

AppError invalidType(const QString& name) {
    return AppError(QStringLiteral("Einstellung „%1“ hat den falschen Datentyp").arg(name));
}

} // namespace

SettingsStore::SettingsStore(QObject* parent)
    : QObject(parent)
    , m_settings(programSettings()) {}

void SettingsStore::ensureDefaults() {
    m_settings.sync(); // see what another program wrote since
    for (const Value& v : kValues) {
        const QString name = QString::fromLatin1(v.name);
        if (v.initial.isValid() && !m_settings.contains(name))
            m_settings.setValue(name, v.initial);
    }
    flush();
}

int SettingsStore::readInt(const QString& name) const {
    const QVariant v = m_settings.value(name);
    // A 32-bit value: a colour may have been stored unsigned.
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
        throw invalidType(name);
    return int(qint32(quint32(n)));
}

QString SettingsStore::readString(const QString& name) const {
    const QVariant v = m_settings.value(name);
    if (!v.isValid())
        return QString();
    // A title with a comma, typed into the file by hand without quotes, comes
    // back as a list; it is still the text that was typed.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        throw invalidType(name);
    return v.toString();
}

// A value as it stands is not written again: the file is rewritten once per change.
void SettingsStore::writeValue(const QString& name, const QVariant& value) {
    const QVariant stored = m_settings.value(name);
    // Read back from the file a number is a text: compare as the file holds it.
    if (stored.isValid() && stored.typeId() != QMetaType::QStringList &&
        stored.toString() == value.toString())
        return;
    m_settings.setValue(name, value);
    flush();
    emit changed();
}

void SettingsStore::writeInt(const QString& name, int value) {
    writeValue(name, value);
}

void SettingsStore::writeString(const QString& name, const QString& value) {
    writeValue(name, value);
}

void SettingsStore::flush() {
    m_settings.sync();
    if (m_settings.status() == QSettings::AccessError)
        throw AppError(QStringLiteral("Die Einstellungen können nicht in „%1“ geschrieben werden")
                           .arg(m_settings.fileName()));
}

QColor SettingsStore::runningColour() const {
    return fromColorRef(readInt(nameOf(Color1)));
}
void SettingsStore::setRunningColour(const QColor& colour) {
    writeInt(nameOf(Color1), toColorRef(colour));
}
QColor SettingsStore::lastTimeColour() const {
    return fromColorRef(readInt(nameOf(Color2)));
}
void SettingsStore::setLastTimeColour(const QColor& colour) {
    writeInt(nameOf(Color2), toColorRef(colour));
}
QColor SettingsStore::displayColour() const {
    return fromColorRef(readInt(nameOf(Color3)));
}
void SettingsStore::setDisplayColour(const QColor& colour) {
    writeInt(nameOf(Color3), toColorRef(colour));
}
int SettingsStore::port() const {
    return readInt(nameOf(Com));
}
void SettingsStore::setPort(int port) {
    writeInt(nameOf(Com), port);
}
QString SettingsStore::portName() const {
    return readString(nameOf(ComName));
}
void SettingsStore::setPortName(const QString& name) {
    writeString(nameOf(ComName), name);
}
int SettingsStore::startMode() const {
    return readInt(nameOf(Kind));
}
void SettingsStore::setStartMode(int mode) {
    writeInt(nameOf(Kind), mode);
}
int SettingsStore::finishMode() const {
    return readInt(nameOf(Kind2));
}
void SettingsStore::setFinishMode(int mode) {
    writeInt(nameOf(Kind2), mode);
}
QString SettingsStore::title() const {
    return readString(nameOf(Titul));
}
void SettingsStore::setTitle(const QString& title) {
    writeString(nameOf(Titul), title);
}
int SettingsStore::livePort() const {
    return readInt(nameOf(LivePort));
}
void SettingsStore::setLivePort(int port) {
    writeInt(nameOf(LivePort), port);
}
int SettingsStore::certificatePlaces() const {
    if (!m_settings.contains(nameOf(Places)))
        return 3;
    return std::max(readInt(nameOf(Places)), 1);
}
TieRule SettingsStore::ties() const {
    if (!m_settings.contains(nameOf(Ties)))
        return TieRule::RowOrder;
    return readInt(nameOf(Ties)) == 1 ? TieRule::SharedPlace : TieRule::RowOrder;
}
void SettingsStore::setTies(TieRule ties) {
    writeInt(nameOf(Ties), ties == TieRule::SharedPlace ? 1 : 0);
}
bool SettingsStore::severalCars() const {
    return m_settings.contains(nameOf(SeveralCars)) && readInt(nameOf(SeveralCars)) == 1;
}
void SettingsStore::setSeveralCars(bool on) {
    writeInt(nameOf(SeveralCars), on ? 1 : 0);
}
StartOrder SettingsStore::startOrder() const {
    return m_settings.contains(nameOf(Run2Order)) && readInt(nameOf(Run2Order)) == 1
               ? StartOrder::Run2ReversedRun1
               : StartOrder::StarterList;
}
void SettingsStore::setStartOrder(StartOrder order) {
    writeInt(nameOf(Run2Order), order == StartOrder::Run2ReversedRun1 ? 1 : 0);
}
QString SettingsStore::lastFolder() const {
    return readString(nameOf(Folder));
}
void SettingsStore::setLastFolder(const QString& folder) {
    writeString(nameOf(Folder), folder);
}

PublishSettings SettingsStore::publishSettings() const {
    PublishSettings s;
    s.address = QUrl(readString(nameOf(PublishAddress)).trimmed());
    s.address.setPassword(QString());
    s.user = readString(nameOf(PublishUser));
    s.plainAllowed =
        m_settings.contains(nameOf(PublishPlain)) && readInt(nameOf(PublishPlain)) == 1;
    s.caFile = readString(nameOf(PublishCaFile));
    s.s3Endpoint = readString(nameOf(PublishEndpoint));
    s.s3Region = readString(nameOf(PublishRegion));
    if (m_settings.contains(nameOf(PublishSpacing)))
        s.spacingSeconds = std::clamp(readInt(nameOf(PublishSpacing)), 1, 3600);
    s.resultListPdf = m_settings.contains(nameOf(PublishPdf)) && readInt(nameOf(PublishPdf)) == 1;
    s.hasSecret = m_settings.contains(nameOf(PublishSecret)) && readInt(nameOf(PublishSecret)) == 1;
    s.knownHosts = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                       .filePath(QStringLiteral("known_hosts"));
    return s;
}
void SettingsStore::setPublishSettings(const PublishSettings& s) {
    writeString(nameOf(PublishAddress), s.address.toString(QUrl::RemovePassword));
    writeString(nameOf(PublishUser), s.user);
    writeInt(nameOf(PublishPlain), s.plainAllowed ? 1 : 0);
    writeString(nameOf(PublishCaFile), s.caFile);
    writeString(nameOf(PublishEndpoint), s.s3Endpoint);
    writeString(nameOf(PublishRegion), s.s3Region);
    writeInt(nameOf(PublishSpacing), s.spacingSeconds);
    writeInt(nameOf(PublishPdf), s.resultListPdf ? 1 : 0);
    writeInt(nameOf(PublishSecret), s.hasSecret ? 1 : 0);
}
